// The modules' own resets, called by runtime_reset() in this order.
#pragma once

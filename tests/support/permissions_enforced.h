// Permission bits that hold for root too, for as long as the object lives:
// the thread's effective capabilities lose the two that let root past them
// (kept in the permitted set, so they come back after). For tests of what
// happens where a file may not be made, which CI runs as root.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionsEnforced {
public:
    PermissionsEnforced() {
        if (geteuid() != 0) {
            active_ = true;   // the bits hold already
            return;
        }
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        constexpr unsigned mask = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;
        lowered[0].effective &= ~mask;
        changed_ = active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsEnforced() {
        if (changed_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    // false when root's capabilities could not be lowered: the test cannot run.
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false, changed_ = false;
};

// What the tests of the PC stand-in start from: the PC switched on afresh over a fresh manual
// host, whose waits without a deadline close the window once nothing is queued, as at the end
// of a script.
#pragma once

#include <gtest/gtest.h>

#include "host/manual/manual_host.h"
#include "pc/machine.h"

namespace pc_test {

// Installs a fresh manual host and switches the PC on; returns the host.
inline host::ManualHost& fresh_pc() {
    host::ManualHost& h = host::ManualHost::install(host::ManualHost::WhenIdle::Close);
    pc::power_on();
    return h;
}

class FreshPc : public testing::Test {
protected:
    void SetUp() override { host_ = &fresh_pc(); }
    host::ManualHost* host_ = nullptr;
};

} // namespace pc_test

// Environment variables set (or, with null, unset) for one test and put back afterwards.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::test {

class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) {
            const char* old = std::getenv(name);
            // Copied before the change, because setenv may invalidate the string getenv returned.
            // A variable that was unset is kept as nullopt, apart from one set to an empty string.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            set(name, value);
        }
    }
    ~ScopedEnv() {
        for (auto& [name, value] : saved_)
            set(name, value ? value->c_str() : nullptr);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Null removes the variable; the 1 lets setenv replace an existing value.
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Names are kept as bare pointers, so they must outlive this object, as string literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

} // namespace host::test

// Building a tree when memory runs out: the fragments are allocated with the non-throwing
// operator new, which this test replaces so that a chosen call fails. A fragment that cannot be
// had rejects the text, and the partial tree is released whole (the sanitizer build checks for
// leaks).
#include "plotter/fragment.h"
#include "plotter/treetext.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {
int allocations = 0; // non-throwing allocations of single objects so far
int failat = -1;     // the one to fail, -1 for none
} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocations++ == failat)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Fragments the tree of text needs.
int fragments(const std::string& text) {
    std::string copy = text;
    allocations = 0;
    failat = -1;
    calculus_err = 0;
    MainFragment root(copy.data());
    EXPECT_EQ(calculus_err, 0) << text;
    return allocations;
}

TEST(FragmentMemory, EveryFailedAllocationRejectsTheText) {
    const std::string texts[] = {"sin(x)*cos(x)+!3", "(x+1)/(x-1)^2", "asin(0-x)-pi",
                                 std::string(300, '(') + "x"};
    for (const std::string& text : texts) {
        int needed = fragments(text);
        ASSERT_GT(needed, 0);
        for (int n = 0; n < needed; n++) {
            std::string copy = text;
            allocations = 0;
            failat = n;
            calculus_err = 0;
            {
                MainFragment root(copy.data());
                EXPECT_EQ(calculus_err, 1) << text << ", allocation " << n;
                EXPECT_FALSE(treetext(&root).empty()); // an incomplete tree is walked safely
            }
            failat = -1;
        }
    }
}

} // namespace

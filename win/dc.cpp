/*
 * Hands out DC handles from one fixed table and keeps each DC's clip in step with its surface. A
 * constructor claims a free slot and stores there the handle built from slot number and
 * generation, which find_dc compares until the destructor clears the slot. When a surface changes
 * size or goes away, the table is searched by the surface's address.
 */
#include "win/dc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace win {
constinit std::array<detail::DcSlot, kMaxDcs> detail::dc_slots{};

using detail::dc_slots;

namespace {

// Slot 5 in generation 2 becomes 0x205.
HDC encode(std::size_t index, std::uint16_t generation) {
    return reinterpret_cast<HDC>((static_cast<std::uintptr_t>(generation) << 8) | index);
}

LONG held(LONG v) {
    return std::clamp<LONG>(v, -(LONG{1} << 30), LONG{1} << 30);
}

// area within the surface's bounds, never inverted.
RECT clipped(const RECT& area, const Surface& surface) {
    RECT c;
    c.left = std::clamp<LONG>(area.left, 0, surface.width());
    c.top = std::clamp<LONG>(area.top, 0, surface.height());
    // Clamping from c.left rather than 0 makes an inverted area empty: left 50 and right 20 give
    // 50 to 50.
    c.right = std::clamp<LONG>(area.right, c.left, surface.width());
    c.bottom = std::clamp<LONG>(area.bottom, c.top, surface.height());
    return c;
}

} // namespace

Dc::Dc(Surface& surface, const RECT& area) {
    const auto free = std::find_if(dc_slots.begin(), dc_slots.end(), [](const detail::DcSlot& s) {
        return s.handle == detail::kNoHandle;
    });
    if (free == dc_slots.end())
        return;
    // The count wraps from 0xFFFF to 1, skipping 0, so that slot 0 cannot produce a null handle.
    free->generation =
        static_cast<std::uint16_t>(free->generation == 0xFFFF ? 1 : free->generation + 1);
    handle_ = encode(static_cast<std::size_t>(free - dc_slots.begin()), free->generation);
    free->handle = reinterpret_cast<std::uintptr_t>(handle_);
    DcState& st = free->state;
    st.surface = &surface;
    st.area = {held(area.left), held(area.top), held(area.right), held(area.bottom)};
    st.clip = clipped(st.area, surface);
    st.mix = Mix::Copy;
}

Dc::~Dc() {
    if (DcState* st = find_dc(handle_)) {
        *st = DcState{};
        dc_slots[reinterpret_cast<std::uintptr_t>(handle_) & 0xFF].handle = detail::kNoHandle;
    }
}

Dc::Dc(Dc&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Dc& Dc::operator=(Dc&& other) noexcept {
    if (this != &other) {
        Dc gone(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void detach_dcs(const Surface& surface) {
    for (detail::DcSlot& slot : dc_slots)
        if (slot.handle != detail::kNoHandle && slot.state.surface == &surface) {
            // The handle stays valid, but the empty clip makes locate() refuse each point before
            // the null surface is used.
            slot.state.surface = nullptr;
            slot.state.clip = {};
        }
}

void clip_dcs(const Surface& surface) {
    for (detail::DcSlot& slot : dc_slots)
        if (slot.handle != detail::kNoHandle && slot.state.surface == &surface)
            slot.state.clip = clipped(slot.state.area, surface);
}

} // namespace win

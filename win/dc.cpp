#include "win/dc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace win {
namespace {

// A fixed table of trivially destructible slots: usable from any static constructor or
// destructor. A handle is (generation << 8) | slot; generations start at 1, so a handle is
// never null, and a slot that is reused gets a new generation, so stale handles fail.
struct Slot {
    DcState state;
    std::uint16_t generation = 0;
    bool live = false;
};
static_assert(kMaxDcs == 256, "handles keep the slot number in their low 8 bits");
constinit std::array<Slot, kMaxDcs> slots{};

HDC encode(std::size_t index, std::uint16_t generation)
{
    return reinterpret_cast<HDC>((static_cast<std::uintptr_t>(generation) << 8) | index);
}

} // namespace

DcState* find_dc(HDC hdc)
{
    const auto value = reinterpret_cast<std::uintptr_t>(hdc);
    Slot& slot = slots[value & 0xFF];
    if (!slot.live || (value >> 8) != slot.generation)
        return nullptr;
    return &slot.state;
}

Dc::Dc(Surface& surface, const RECT& area)
{
    const auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.live; });
    if (free == slots.end())
        return;
    free->live = true;
    free->generation = static_cast<std::uint16_t>(free->generation == 0xFFFF ? 1 : free->generation + 1);
    DcState& st = free->state;
    st.surface = &surface;
    st.origin = {area.left, area.top};
    st.clip = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
               std::min<LONG>(area.right, surface.width()), std::min<LONG>(area.bottom, surface.height())};
    st.mix = Mix::Copy;
    handle_ = encode(static_cast<std::size_t>(free - slots.begin()), free->generation);
}

Dc::~Dc()
{
    if (DcState* st = find_dc(handle_)) {
        Slot& slot = slots[reinterpret_cast<std::uintptr_t>(handle_) & 0xFF];
        slot.live = false;
        *st = DcState{};
    }
}

Dc::Dc(Dc&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Dc& Dc::operator=(Dc&& other) noexcept
{
    if (this != &other) {
        Dc gone(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void detach_dcs(const Surface& surface)
{
    for (Slot& slot : slots)
        if (slot.live && slot.state.surface == &surface)
            slot.state.surface = nullptr;
}

} // namespace win

#include "bank/random_source.h"

#include <atomic>
#include <chrono>

namespace {

std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t rotateLeft(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

} // namespace

EngineRandomSource::EngineRandomSource(std::uint32_t seed) {
    // xoshiro128** must not start from all zeros; splitmix64 spreads any seed over the state.
    std::uint64_t mix = seed;
    const std::uint64_t a = splitMix64(mix);
    const std::uint64_t b = splitMix64(mix);
    m_state[0] = std::uint32_t(a);
    m_state[1] = std::uint32_t(a >> 32);
    m_state[2] = std::uint32_t(b);
    m_state[3] = std::uint32_t(b >> 32);
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0)
        m_state[0] = 1;
}

EngineRandomSource EngineRandomSource::seededFromClock() {
    return EngineRandomSource(ClockSeed());
}

std::uint32_t EngineRandomSource::ClockSeed() {
    // The time of day in nanoseconds, mixed with the monotonic clock so that two runs started
    // within one tick of a coarse clock still differ, and with a count of the seeds taken, so
    // that two within one process do too: Windows' clocks can give the same value twice.
    static std::atomic<std::uint64_t> seedsTaken{0};
    std::uint64_t mix =
        std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
        (std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) << 1) ^
        (seedsTaken.fetch_add(1, std::memory_order_relaxed) * 0xD1B54A32D192ED03ULL);
    const std::uint64_t seed = splitMix64(mix);
    return std::uint32_t(seed ^ (seed >> 32));
}

float EngineRandomSource::next() {
    // xoshiro128**: 32-bit output, period 2^128 - 1.
    const std::uint32_t result = rotateLeft(m_state[1] * 5, 7) * 9;
    const std::uint32_t t = m_state[1] << 9;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotateLeft(m_state[3], 11);
    // The top 24 bits fill a float's mantissa exactly: 0 <= value <= 1 - 2^-24.
    return float(result >> 8) * 0x1p-24f;
}

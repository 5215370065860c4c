#pragma once

#include <cstdint>

/// Single-precision random values r with 0 <= r < 1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

/// The program's generator: a 32-bit engine; each value is its top 24 bits / 2^24, exactly
/// representable and never 1.0.
class EngineRandomSource final : public RandomSource {
public:
    explicit EngineRandomSource(std::uint32_t seed);
    /// A generator seeded from the clock, so that every run draws a new sequence.
    static EngineRandomSource seededFromClock();
    /// The seed `seededFromClock` takes, for a caller that says which seed it drew with.
    static std::uint32_t ClockSeed();
    float next() override;

private:
    std::uint32_t m_state[4];
};

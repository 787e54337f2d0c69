#pragma once
// The frame the tests step by: one of the game's 60 a second.
namespace testing_support {

constexpr double kFrame = 1.0 / 60;

}  // namespace testing_support

#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

// One rendered sound: mono samples at kRate.
struct Rendered {
    std::string name;
    std::vector<float> samples;
};

// Renders every sound and track of the recipe book. Throws std::runtime_error naming the
// recipe when one is malformed.
std::vector<Rendered> RenderAll(const nlohmann::json& book);
// The length in seconds a recipe renders to.
double RecipeLength(const nlohmann::json& recipe);

} // namespace synth

/*
 * Keeps one process-wide list of reset functions, created on first use, and runs them in
 * registration order.
 */
#include "infra/MonoSingleton.h"

namespace {
std::vector<SingletonRegistry::ResetFn>& Resets() {
    static std::vector<SingletonRegistry::ResetFn> resets;
    return resets;
}
} // namespace

void SingletonRegistry::Register(ResetFn reset) { Resets().push_back(reset); }

void SingletonRegistry::ResetAll() {
    for (ResetFn reset : Resets()) reset();
}

// The core both random engine clients share: the seeded draws, and the call log a failure names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "stress/seeded_draws.h"

class SeededClient {
protected:
    explicit SeededClient(uint32_t seed) : rng_(seed) {}

    int Int(int lo, int hi) { return SeededInt(rng_, lo, hi); }
    float Real(float lo, float hi) { return SeededReal(rng_, lo, hi); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    // A random element of a pool, or null for an empty one.
    template <typename V>
    auto *Pick(V &pool) {
        return pool.empty() ? nullptr : &pool[static_cast<size_t>(Int(0, static_cast<int>(pool.size()) - 1))];
    }

    // Keeps the first failure only: what follows it is its consequence.
    void Fail(const std::string &what) {
        if (!failure_.empty()) return;
        std::ostringstream out;
        out << "call " << calls_ << " (" << last_ << "): " << what;
        failure_ = out.str();
    }
    // Names the call about to be made; the values that matter are in the text.
    void Note(const std::string &what) {
        last_ = what;
        ++calls_;
        // KIRO_SEQUENCE_TRACE=1 prints every call before it is made, for a run that crashes.
        static const bool trace = std::getenv("KIRO_SEQUENCE_TRACE") != nullptr;
        if (trace) std::fprintf(stderr, "%d %s\n", calls_, what.c_str());
    }

    std::mt19937 rng_;
    std::string failure_;
    std::string last_ = "start";
    int calls_ = 0;
};

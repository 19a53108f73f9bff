#pragma once
// The planning tab's one door to the power command's library: the scenario
// read by nalf_it-power's own row reader, answered by its own solver, and the
// power at one n for the curve. Nothing else of the planning tab includes
// power/ or planning/, so a change there is adapted here alone.

#include <map>
#include <string>

namespace analysis {

// A scenario as the power command's row reader accepted it.
struct PowerQuestion {
    bool difference = false;  // the difference test; else the deficit test
    double effectX = 0;       // in the population's standard deviations
    double effectY = 0;       // difference test only
    double rho = 0;           // difference test only
    double alpha = 0.05;
    int tails = 1;
    bool fixedCase = false;   // a fixed case; else a random one
    int n = 0;                // the power at n, when positive
    double target = 0;        // otherwise the smallest n reaching this power
};

// nalf_it-power's row reader on fields named by its columns (test, effect_x,
// effect_y, r, n, target_power, alpha, tails, case), numbers written with a
// point. Returns its refusal ("column: reason", Italian), or an empty string
// and fills question.
std::string ReadPowerQuestion(const std::map<std::string, std::string>& columns, PowerQuestion& question);

struct PowerAnswer {
    int n = 0;         // the n asked for, or the smallest n found; 0 when none is
    double power = 0;  // the power at n
    double limit = 0;  // the power as n grows without bound
};

// The row's answer as nalf_it-power gives it. The search for the smallest n
// cannot be stopped from outside: run it on a worker.
PowerAnswer SolvePowerQuestion(const PowerQuestion& question);

// The power at n controls (n from 3 up).
double PowerAt(const PowerQuestion& question, int n);

// The largest n the sample-size search goes to.
int LargestSampleSize();

} // namespace analysis

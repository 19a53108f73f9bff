#pragma once
// The command line's choices with a control sample (--controls FILE): the
// tasks and covariates by name, and the analyses they make of a run.
// - Two tasks without covariates: the run of the eight figures (the controls'
//   summary and the patient's two scores), with x_predicted and y_predicted
//   (the control means) after the line and identifier.
// - One task: its deficit test and estimates (x_predicted, the x_ columns).
// - Two tasks with covariates: each task's deficit test against the score the
//   covariates predict, z_dcc, the Bayesian difference test on the
//   conditional figures with --bayes, and the verdict with --verdict (which
//   then implies --bayes: no frequentist difference test with covariates
//   exists). The worksheet's columns and --report do not apply.

#include <string>

#include "batch/options.h"

namespace batch {

// Checks the options that go with --controls and sets options.analyses to
// what the run writes. Returns the usage error's message, or an empty string.
std::string ResolveControls(Options& options);

// Whether the run's tasks are compared without the worksheet's test: one
// task, or covariates.
bool ConditionalRun(const Options& options);

} // namespace batch

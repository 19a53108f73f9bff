/*
 * Translates between the planning tab's flat PowerQuestion and the power library's Question, whose
 * scenario holds the test, effects, correlation, alpha, tails and case model. Reading goes through
 * power::ReadQuestion with a point decimal mark and copies its result back field by field. Solving
 * and the single-n power both convert with ToCommand first, so the two mappings must stay mirror
 * images of each other.
 */
#include "analysis/planning_power.h"

#include "command/decimal_mark.h"
#include "planning/power.h"
#include "power/power_row.h"

namespace analysis {
namespace {

// The inverse of the copy in ReadPowerQuestion: each boolean picks an enum value (difference else
// deficit, fixed else random).
power::Question ToCommand(const PowerQuestion& q)
{
    power::Question question;
    stats::PowerScenario& s = question.scenario;
    s.test = q.difference ? stats::PowerTest::Difference : stats::PowerTest::Deficit;
    s.effectX = q.effectX;
    s.effectY = q.effectY;
    s.rho = q.rho;
    s.alpha = q.alpha;
    s.tails = q.tails;
    s.model = q.fixedCase ? stats::CaseModel::Fixed : stats::CaseModel::Random;
    question.n = q.n;
    question.target = q.target;
    return question;
}

} // namespace

std::string ReadPowerQuestion(const std::map<std::string, std::string>& columns, PowerQuestion& question)
{
    power::Question read;
    const command::DecimalMark point('.');
    // On a refusal the question is left untouched; only an empty refusal fills it.
    std::string refusal = power::ReadQuestion(columns, &point, read);
    if (!refusal.empty())
        return refusal;
    const stats::PowerScenario& s = read.scenario;
    question.difference = s.test == stats::PowerTest::Difference;
    question.effectX = s.effectX;
    question.effectY = s.effectY;
    question.rho = s.rho;
    question.alpha = s.alpha;
    question.tails = s.tails;
    question.fixedCase = s.model == stats::CaseModel::Fixed;
    question.n = read.n;
    question.target = read.target;
    return {};
}

PowerAnswer SolvePowerQuestion(const PowerQuestion& question)
{
    const power::Answer answer = power::Solve(ToCommand(question), '.');
    return {answer.n, answer.power, answer.limit};
}

double PowerAt(const PowerQuestion& question, int n) { return stats::Power(ToCommand(question).scenario, n); }

int LargestSampleSize() { return stats::MaxSampleSize; }

} // namespace analysis

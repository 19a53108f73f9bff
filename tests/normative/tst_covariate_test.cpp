// The deficit test with covariates: without covariates the very bits of the
// estimates on the same summary; with them, every figure against the
// regression formulas evaluated independently here, from the raw scores'
// sums of squares and products in long double and an explicit inverse of
// A_CC; then the cases it refuses, and the patients' columns.

#include <QtTest>

#include <cmath>
#include <cstring>
#include <variant>

#include <boost/math/distributions/students_t.hpp>

#include "estimates/estimates.h"
#include "normative/covariate_test.h"
#include "normative/patient_columns.h"
#include "stats/discrepancy.h"

using normative::CaseProblem;
using normative::ControlSample;
using normative::CovariateModel;
using normative::TextRow;

// Registers the enums with Qt's metatype system so they can serve as test-data columns.
Q_DECLARE_METATYPE(normative::CaseProblem)
Q_DECLARE_METATYPE(normative::ChoiceProblem)
Q_DECLARE_METATYPE(normative::ColumnProblem)

namespace {

using Real = long double;

// Compares the object representations. Unlike ==, this tells 0.0 from -0.0 and lets a NaN match an
// identical NaN.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Prints both values with 17 significant digits, which is enough to show any two distinct doubles
// apart.
#define COMPARE_BITS(got, expected)                                                                         \
    QVERIFY2(SameBits((got), (expected)), qPrintable(QString("%1: %2, expected %3")                           \
                                                          .arg(#got)                                        \
                                                          .arg((got), 0, 'g', 17)                           \
                                                          .arg((expected), 0, 'g', 17)))

// The difference is taken in long double. The tolerance is absolute while |expected| <= 1 and
// relative above. For example, with expected 250 and tolerance 1e-13, up to 2.5e-11 is allowed.
#define COMPARE_CLOSE(got, expected, tolerance)                                                             \
    QVERIFY2(std::fabs(static_cast<Real>(got) - (expected)) <= (tolerance) * std::max<Real>(1, std::fabs(expected)), \
             qPrintable(QString("%1: %2, expected %3")                                                      \
                            .arg(#got)                                                                      \
                            .arg(static_cast<double>(got), 0, 'g', 17)                                      \
                            .arg(static_cast<double>(expected), 0, 'g', 17)))

// Builds a two-variable summary directly, without the reader. The correlations are stored
// row-major as a 2x2 matrix.
ControlSample Summary2(long long n, double meanX, double sdX, double meanY, double sdY, double r)
{
    ControlSample s;
    s.shape = normative::SampleShape::Summary;
    s.names = {"x", "y"};
    s.n = n;
    s.means = {meanX, meanY};
    s.sds = {sdX, sdY};
    s.correlations = {1, r, r, 1};
    return s;
}

ControlSample ReadRaw(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& names)
{
    std::vector<TextRow> table{{1, names}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TextRow row{static_cast<long long>(i + 2), {}};
        for (const double v : rows[i])
            row.fields.push_back(QByteArray::number(v, 'g', 17).toStdString());
        table.push_back(row);
    }
    const auto read = normative::ReadControlSample(table, '.');
    if (!std::holds_alternative<ControlSample>(read))
        qFatal("%s", normative::ErrorText(std::get<normative::ControlError>(read)).c_str());
    return std::get<ControlSample>(read);
}

// Stops the run with the choice error's text when the model cannot be made.
CovariateModel Model(const ControlSample& s, const normative::VariableChoice& choice)
{
    const auto made = CovariateModel::Make(s, choice);
    if (!std::holds_alternative<CovariateModel>(made))
        qFatal("%s", normative::ErrorText(std::get<normative::ChoiceError>(made)).c_str());
    return std::get<CovariateModel>(made);
}

// Twelve controls: age, years of schooling, two tasks.
const std::vector<std::vector<double>> Controls = {
    {61, 8, 31.5, 40},  {77, 5, 22.25, 33},  {70, 13, 35, 45},    {83, 3, 18, 31},
    {58, 17, 40.75, 52}, {66, 11, 30, 41},   {72, 8, 27.5, 38},   {79, 5, 21, 36},
    {64, 13, 36.25, 47}, {69, 10, 29, 43.5}, {75, 6, 24.5, 35.25}, {60, 18, 39, 50}};

} // namespace

// Each `_data` slot feeds the test slot of the same name.
class TestCovariateTest : public QObject {
    Q_OBJECT

private slots:
    void noCovariatesIsTheEstimates_data();
    void noCovariatesIsTheEstimates();
    void againstRegression_data();
    void againstRegression();
    void refusals_data();
    void refusals();
    void choices_data();
    void choices();
    void bayesianColumns();
    void patientColumns_data();
    void patientColumns();
    void patientValues_data();
    void patientValues();
};

void TestCovariateTest::noCovariatesIsTheEstimates_data()
{
    QTest::addColumn<qlonglong>("n");
    QTest::addColumn<double>("meanX");
    QTest::addColumn<double>("sdX");
    QTest::addColumn<double>("meanY");
    QTest::addColumn<double>("sdY");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("level");

    QTest::newRow("worked case") << 20LL << 100.0 << 15.0 << 50.0 << 10.0 << 0.6 << 70.0 << 48.0 << 0.95;
    // Three is the smallest sample, giving df = 2.
    QTest::newRow("three controls") << 3LL << 10.0 << 2.0 << 5.0 << 1.0 << -0.2 << 11.5 << 1.0 << 0.9;
    QTest::newRow("far out") << 8LL << 0.1 << 0.03 << 7.0 << 0.5 << 0.95 << 0.9 << 7.1 << 0.99;
    QTest::newRow("large sample") << 5000LL << 26.25 << 4.125 << 31.0 << 3.3 << 0.3 << 21.0 << 30.0 << 0.95;
}

void TestCovariateTest::noCovariatesIsTheEstimates()
{
    QFETCH(qlonglong, n);
    QFETCH(double, meanX);
    QFETCH(double, sdX);
    QFETCH(double, meanY);
    QFETCH(double, sdY);
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, level);

    // Two tasks and no covariates, so the model reduces to the plain two-task case.
    const CovariateModel model = Model(Summary2(n, meanX, sdX, meanY, sdY, r), {{"x", "y"}, {}});
    // No covariate values are passed.
    const normative::CovariateCase got = model.Test({}, x, y, level);
    QCOMPARE(got.problem, CaseProblem::None);
    // Without covariates the residual degrees of freedom are n - 1.
    QCOMPARE(got.df, n - 1);

    // The reference goes through the discrepancy code, then the estimates, on the same figures.
    // Every field must then agree bit for bit.
    stats::DiscrepancyInputs in{meanX, sdX, meanY, sdY, r, static_cast<double>(n), x, y};
    const stats::DiscrepancyResult d = stats::ComputeDiscrepancy(in);
    const stats::CaseEstimates e = stats::EstimateCase(d.zX, d.zY, r, static_cast<int>(n), level);
    const stats::TaskEstimates* expected[2] = {&e.x, &e.y};
    const normative::TaskTest* tasks[2] = {&got.x, &got.y};
    const double means[2] = {meanX, meanY};
    for (int t = 0; t < 2; ++t) {
        const stats::TaskEstimates& a = tasks[t]->estimates;
        const stats::TaskEstimates& b = *expected[t];
        // With no covariates the predicted score is exactly the control mean.
        COMPARE_BITS(tasks[t]->predicted, means[t]);
        COMPARE_BITS(a.zCc, b.zCc);
        COMPARE_BITS(a.zCcLower, b.zCcLower);
        COMPARE_BITS(a.zCcUpper, b.zCcUpper);
        COMPARE_BITS(a.t, b.t);
        COMPARE_BITS(a.pOneTailed, b.pOneTailed);
        COMPARE_BITS(a.pTwoTailed, b.pTwoTailed);
        COMPARE_BITS(a.percentBelow, b.percentBelow);
        COMPARE_BITS(a.percentBelowLower, b.percentBelowLower);
        COMPARE_BITS(a.percentBelowUpper, b.percentBelowUpper);
    }
    COMPARE_BITS(got.zDcc, e.zDcc);
    // What the Bayesian test takes: the sample's own figures.
    const normative::ConditionalFigures& c = got.conditional;
    // The base df is n - k, here n, and h is the plain 1/n.
    QCOMPARE(c.dfBase, n);
    COMPARE_BITS(c.h, 1.0 / static_cast<double>(n));
    COMPARE_BITS(c.partialCorrelation, r);
    // These are the sums of squares and products (n - 1) sd_x² and (n - 1) sd_x sd_y r, matched
    // only within 1e-15, relative or absolute.
    COMPARE_CLOSE(c.sscpXX, Real(n - 1) * sdX * sdX, 1e-15L);
    COMPARE_CLOSE(c.sscpXY, Real(n - 1) * sdX * sdY * r, 1e-15L);
}

void TestCovariateTest::againstRegression_data()
{
    QTest::addColumn<int>("covariates");  // 1: age; 2: age and schooling
    QTest::addColumn<double>("age");
    QTest::addColumn<double>("schooling");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("level");

    // This row and the next share a patient, differing only in the number of covariates.
    QTest::newRow("age") << 1 << 78.0 << 5.0 << 15.0 << 35.0 << 0.95;
    QTest::newRow("age and schooling") << 2 << 78.0 << 5.0 << 15.0 << 35.0 << 0.95;
    QTest::newRow("typical patient") << 2 << 69.0 << 10.0 << 29.5 << 42.0 << 0.9;
    QTest::newRow("beyond the controls") << 2 << 92.0 << 2.0 << 12.0 << 20.0 << 0.99;
}

void TestCovariateTest::againstRegression()
{
    QFETCH(int, covariates);
    QFETCH(double, age);
    QFETCH(double, schooling);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, level);

    const std::vector<std::string> names = {"age", "school", "x", "y"};
    // The covariates are the first one or two names, in that order.
    std::vector<std::string> chosen(names.begin(), names.begin() + covariates);
    const CovariateModel model = Model(ReadRaw(Controls, names), {{"x", "y"}, chosen});
    // The covariate values are given in the same order as the chosen names.
    const normative::CovariateCase got = model.Test(covariates == 1 ? std::vector<double>{age}
                                                                    : std::vector<double>{age, schooling},
                                                    x, y, level);
    QCOMPARE(got.problem, CaseProblem::None);

    // The reference: means, then A over (C, T) about them, in long double.
    const int n = static_cast<int>(Controls.size());
    const int k = covariates;
    // Means over the 12 controls, in long double.
    Real mean[4] = {};
    for (const auto& row : Controls)
        for (int j = 0; j < 4; ++j)
            mean[j] += row[j];
    for (Real& m : mean)
        m /= n;
    // Sums of squares and products about the means, over all four columns. The covariates come
    // first, then the two tasks.
    Real a[4][4] = {};
    for (const auto& row : Controls)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                a[i][j] += (row[i] - mean[i]) * (row[j] - mean[j]);
    // A_CC^-1, explicitly.
    Real inverse[2][2];
    // With one covariate the inverse is a scalar. Only the [0][0] entry is read below, because
    // loops run to k.
    if (k == 1) {
        inverse[0][0] = 1 / a[0][0];
    } else {
        // The 2x2 inverse is the adjugate over the determinant.
        const Real det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        inverse[0][0] = a[1][1] / det;
        inverse[1][1] = a[0][0] / det;
        inverse[0][1] = inverse[1][0] = -a[0][1] / det;
    }
    // With k = 1 the schooling deviation is computed but never read.
    const Real dc[2] = {age - mean[0], schooling - mean[1]};
    // h = 1/n + dc' A_CC⁻¹ dc, which grows as the patient's covariates move away from the control
    // means.
    Real h = Real(1) / n;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            h += dc[i] * inverse[i][j] * dc[j];
    // A_TT.C and the predicted scores.
    Real residual[2][2];
    Real predicted[2];
    // Each task's prediction is mean_T + A_TC A_CC⁻¹ dc. The residual matrix is A_TT - A_TC A_CC⁻¹
    // A_CT, over both tasks, so its off-diagonal term gives the partial correlation.
    for (int s = 0; s < 2; ++s) {
        predicted[s] = mean[2 + s];
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                predicted[s] += a[2 + s][i] * inverse[i][j] * dc[j];
        for (int u = 0; u < 2; ++u) {
            residual[s][u] = a[2 + s][2 + u];
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j)
                    residual[s][u] -= a[2 + s][i] * inverse[i][j] * a[j][2 + u];
        }
    }
    // One df is lost per covariate. For example, 12 controls with 2 covariates give m = 12 - 1 - 2
    // = 9.
    const int m = n - 1 - k;
    QCOMPARE(got.df, m);
    const double scores[2] = {x, y};
    const normative::TaskTest* tasks[2] = {&got.x, &got.y};
    Real z[2];
    const boost::math::students_t_distribution<Real> student(m);
    for (int s = 0; s < 2; ++s) {
        // The residual sd is sqrt(residual / m).
        z[s] = (scores[s] - predicted[s]) / std::sqrt(residual[s][s] / m);
        // The test statistic widens by sqrt(1 + h) for the uncertainty in the prediction.
        const Real t = z[s] / std::sqrt(1 + h);
        COMPARE_CLOSE(tasks[s]->predicted, predicted[s], 1e-14L);
        COMPARE_CLOSE(tasks[s]->estimates.zCc, z[s], 1e-13L);
        COMPARE_CLOSE(tasks[s]->estimates.t, t, 1e-13L);
        // The one-tailed p is the smaller tail, so it uses -|t|. The two-tailed p doubles it.
        COMPARE_CLOSE(tasks[s]->estimates.pOneTailed, boost::math::cdf(student, -std::fabs(t)), 1e-12L);
        COMPARE_CLOSE(tasks[s]->estimates.pTwoTailed, 2 * boost::math::cdf(student, -std::fabs(t)), 1e-12L);
        // The percentage below uses the signed t.
        COMPARE_CLOSE(tasks[s]->estimates.percentBelow, 100 * boost::math::cdf(student, t), 1e-12L);
        // The interval of z_cc, read through the noncentral t it is built
        // on: lower < z < upper, and the limits a level's width apart.
        QVERIFY(tasks[s]->estimates.zCcLower < tasks[s]->estimates.zCc);
        QVERIFY(tasks[s]->estimates.zCcUpper > tasks[s]->estimates.zCc);
    }
    // The partial correlation of the tasks given the covariates, taken from the residual matrix.
    const Real partial = residual[0][1] / std::sqrt(residual[0][0] * residual[1][1]);
    // The difference statistic divides the difference of the two z values by sqrt(2 - 2 ×
    // partial).
    COMPARE_CLOSE(got.zDcc, (z[0] - z[1]) / std::sqrt(2 - 2 * partial), 1e-13L);
    const normative::ConditionalFigures& c = got.conditional;
    // The figures passed on keep n - k and the undivided residual sums.
    QCOMPARE(c.dfBase, n - k);
    COMPARE_CLOSE(c.h, h, 1e-14L);
    COMPARE_CLOSE(c.predictedX, predicted[0], 1e-14L);
    COMPARE_CLOSE(c.predictedY, predicted[1], 1e-14L);
    COMPARE_CLOSE(c.sscpXX, residual[0][0], 1e-13L);
    COMPARE_CLOSE(c.sscpXY, residual[0][1], 1e-13L);
    COMPARE_CLOSE(c.sscpYY, residual[1][1], 1e-13L);
    COMPARE_CLOSE(c.partialCorrelation, partial, 1e-13L);
}

void TestCovariateTest::refusals_data()
{
    QTest::addColumn<QList<QList<double>>>("rows");
    QTest::addColumn<int>("covariates");
    QTest::addColumn<CaseProblem>("problem");

    // age, school, x
    const QList<QList<double>> three = {{60, 8, 30}, {70, 12, 24}, {80, 5, 21}};
    // m = 3 - 1 - 2 = 0 residual df.
    QTest::newRow("no residual df: 3 controls, 2 covariates") << three << 2 << CaseProblem::NoResidualDf;
    // m = 3 - 1 - 1 = 1 is still accepted.
    QTest::newRow("one residual df") << three << 1 << CaseProblem::None;
    // School is exactly twice age in every row, so A_CC is singular.
    QTest::newRow("schooling twice the age")
        << QList<QList<double>>{{60, 120, 30}, {70, 140, 25}, {80, 160, 20}, {65, 130, 28}, {75, 150, 21}} << 2
        << CaseProblem::SingularCovariates;
    // x = age + school in each row (60 + 8 = 68, and so on), so the residual variance of the task
    // is zero.
    QTest::newRow("task the sum of the covariates")
        << QList<QList<double>>{{60, 8, 68}, {70, 12, 82}, {80, 5, 85}, {65, 11, 76}, {75, 9, 84}} << 2
        << CaseProblem::TaskDetermined;
}

void TestCovariateTest::refusals()
{
    QFETCH(QList<QList<double>>, rows);
    QFETCH(int, covariates);
    QFETCH(CaseProblem, problem);

    std::vector<std::vector<double>> table;
    for (const auto& row : rows)
        table.emplace_back(row.begin(), row.end());
    const std::vector<std::string> all = {"age", "school"};
    // Make still succeeds. The problem belongs to the sample and appears below.
    const CovariateModel model =
        Model(ReadRaw(table, {"age", "school", "x"}), {{"x"}, std::vector<std::string>(all.begin(), all.begin() + covariates)});
    // The model reports the same problem itself, before any patient is tested.
    QCOMPARE(model.SampleProblem(), problem);
    // Only one task is chosen, so 0 fills the second score argument. The covariates are all set to
    // 70.
    const normative::CovariateCase got = model.Test(std::vector<double>(covariates, 70.0), 20, 0, 0.95);
    QCOMPARE(got.problem, problem);
    // A refused case must come with a message. An accepted one must produce a finite p.
    if (problem != CaseProblem::None)
        QVERIFY(!normative::CaseProblemText(problem).empty());
    else
        QVERIFY(std::isfinite(got.x.estimates.pOneTailed));
}

void TestCovariateTest::choices_data()
{
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("covariates");
    // The problem is stored as an int, so -1 can stand for acceptance.
    QTest::addColumn<int>("problem");  // -1: accepted
    QTest::addColumn<QString>("text");

    using P = normative::ChoiceProblem;
    // Names match the sample regardless of case.
    QTest::newRow("accepted, any case") << QStringList{"X", "y"} << QStringList{"AGE"} << -1 << "";
    // Both no task and three tasks give NoTask, with a message that mentions "--task".
    QTest::newRow("no task") << QStringList{} << QStringList{"age"} << int(P::NoTask) << "--task";
    QTest::newRow("three tasks") << QStringList{"x", "y", "age"} << QStringList{} << int(P::NoTask) << "--task";
    QTest::newRow("unknown") << QStringList{"x"} << QStringList{"eta"} << int(P::UnknownName) << "\"eta\"";
    // "X" names the task again as a covariate. The message quotes the sample's spelling, "x".
    QTest::newRow("task as covariate") << QStringList{"x"} << QStringList{"X"} << int(P::NameTwice) << "\"x\"";
    // sex is 1 in every row of the sample below.
    QTest::newRow("constant") << QStringList{"x"} << QStringList{"sex"} << int(P::ConstantVariable) << "\"sex\"";
}

void TestCovariateTest::choices()
{
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, covariates);
    QFETCH(int, problem);
    QFETCH(QString, text);

    const ControlSample s = ReadRaw({{60, 1, 30, 3}, {70, 1, 25, 4}, {80, 1, 20, 2}, {65, 1, 27, 5}},
                                    {"age", "sex", "x", "y"});
    normative::VariableChoice choice;
    for (const QString& t : tasks)
        choice.tasks.push_back(t.toStdString());
    for (const QString& c : covariates)
        choice.covariates.push_back(c.toStdString());
    const auto made = CovariateModel::Make(s, choice);
    // Accepted choices are only checked to yield a model.
    if (problem < 0) {
        QVERIFY(std::holds_alternative<CovariateModel>(made));
        return;
    }
    QVERIFY(std::holds_alternative<normative::ChoiceError>(made));
    const normative::ChoiceError& error = std::get<normative::ChoiceError>(made);
    QCOMPARE(int(error.problem), problem);
    QVERIFY2(QString::fromStdString(normative::ErrorText(error)).contains(text),
             normative::ErrorText(error).c_str());
}

void TestCovariateTest::bayesianColumns()
{
    // The four calls cover 2 and 3 with the flag off, and 3 and 4 with it on.
    QVERIFY(!normative::BayesianColumnsDefined(2, false));
    QVERIFY(normative::BayesianColumnsDefined(3, false));
    QVERIFY(!normative::BayesianColumnsDefined(3, true));
    QVERIFY(normative::BayesianColumnsDefined(4, true));
}

void TestCovariateTest::patientColumns_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("id");
    // These are 0-based column indices for task x, task y, covariate age, and the identifier. -1
    // means there is no identifier column.
    QTest::addColumn<QList<int>>("expected");  // tasks, covariates, id; or the problem
    QTest::addColumn<int>("problem");          // -1: mapped
    QTest::addColumn<int>("field");

    using P = normative::ColumnProblem;
    // Names are trimmed and matched regardless of case. Unrelated columns such as "note" are
    // skipped.
    QTest::newRow("any order and case, others ignored")
        << QStringList{"note", "Y", " Age ", "code", "X"} << "CODE" << QList<int>{4, 1, 2, 3} << -1 << 0;
    // An empty identifier name asks for no identifier column.
    QTest::newRow("no identifier") << QStringList{"x", "y", "age"} << "" << QList<int>{0, 1, 2, -1} << -1 << 0;
    QTest::newRow("missing covariate") << QStringList{"x", "y"} << "" << QList<int>{} << int(P::Missing) << 0;
    QTest::newRow("missing identifier") << QStringList{"x", "y", "age"} << "id" << QList<int>{} << int(P::Missing) << 0;
    // "X " at index 3 repeats x, but the error names field 4. Fields are counted from 1, unlike
    // column indices.
    QTest::newRow("task twice") << QStringList{"x", "y", "age", "X "} << "" << QList<int>{} << int(P::Twice) << 4;
    // An empty header reports field 0.
    QTest::newRow("no header") << QStringList{} << "" << QList<int>{} << int(P::NoHeader) << 0;
}

void TestCovariateTest::patientColumns()
{
    QFETCH(QStringList, header);
    QFETCH(QString, id);
    QFETCH(QList<int>, expected);
    QFETCH(int, problem);
    QFETCH(int, field);

    std::vector<std::string> fields;
    for (const QString& h : header)
        fields.push_back(h.toStdString());
    const auto mapped = normative::MapPatientColumns(fields, {"x", "y"}, {"age"}, id.toStdString());
    if (problem >= 0) {
        QVERIFY(std::holds_alternative<normative::ColumnError>(mapped));
        const normative::ColumnError& error = std::get<normative::ColumnError>(mapped);
        QCOMPARE(int(error.problem), problem);
        QCOMPARE(error.field, field);
        QVERIFY(!normative::ErrorText(error).empty());
        return;
    }
    QVERIFY(std::holds_alternative<normative::PatientColumns>(mapped));
    const normative::PatientColumns& c = std::get<normative::PatientColumns>(mapped);
    QCOMPARE(int(c.tasks[0]), expected[0]);
    QCOMPARE(int(c.tasks[1]), expected[1]);
    QCOMPARE(int(c.covariates[0]), expected[2]);
    // The NoColumn marker is mapped to -1 to compare with the expected list.
    QCOMPARE(c.id == normative::PatientColumns::NoColumn ? -1 : int(c.id), expected[3]);
}

void TestCovariateTest::patientValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("refusal");

    // Spaces around the number are ignored.
    QTest::newRow("number") << " 78 " << 78.0 << "";
    QTest::newRow("decimal") << "-2.5" << -2.5 << "";
    QTest::newRow("exponent") << "1.5E-3" << 0.0015 << "";
    // A blank field counts as missing.
    QTest::newRow("empty") << "  " << 0.0 << "Valore mancante nella colonna \"age\".";
    QTest::newRow("text") << "n.d." << 0.0 << "Il valore \"n.d.\" della colonna \"age\" non è un numero.";
    // 1e400 overflows a double, so it is refused as out of range.
    QTest::newRow("infinite") << "1e400" << 0.0 << "fuori dall'intervallo";
}

void TestCovariateTest::patientValues()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, refusal);

    // The column name is passed with a leading space. The refusal messages quote it trimmed, as
    // "age".
    const auto read = normative::ReadPatientValue(field.toStdString(), " age");
    if (refusal.isEmpty()) {
        QVERIFY(std::holds_alternative<double>(read));
        QCOMPARE(std::get<double>(read), value);
    } else {
        QVERIFY(std::holds_alternative<std::string>(read));
        QVERIFY2(QString::fromStdString(std::get<std::string>(read)).contains(refusal), std::get<std::string>(read).c_str());
    }
}

// Runs the tests without constructing a Qt application object.
QTEST_APPLESS_MAIN(TestCovariateTest)
#include "tst_covariate_test.moc"

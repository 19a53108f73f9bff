// NALF_it at Qt's scale factor 2 on a 1920 × 1080 screen, where both windows
// (1584 pixels wide, over 1100 high) are taller than the screen: each is
// placed with its top-left corner on the screen, so that the worksheet's
// title bar and the results window's menu can be reached, and is centred
// across the screen's width, where it fits. Checked on the frames the X
// server reports, bare and under openbox; NALF_E2E_SCREENS keeps pictures
// of the screen.

#include <QTest>

#include <memory>

#include "e2e_support.h"

using namespace e2e;

namespace {

constexpr QSize kScreen(1920, 1080);
constexpr int kScale = 2;

} // namespace

class E2eScaling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void framesOnScreen();

private:
    // The window's frame on the screen: its X window grown by the frame the
    // window manager drew around it (none on a bare server).
    QRect Frame(const QString& window) const;
    void CheckPlacement(const QString& window, const QString& what);

    VirtualDisplay display_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<Program> program_;
};

void E2eScaling::initTestCase()
{
    QString error;
    QVERIFY2(display_.Start(&error, kScreen), qPrintable(error));
    desktop_ = std::make_unique<Desktop>(display_.Name());
}

void E2eScaling::cleanupTestCase() { display_.Stop(); }

void E2eScaling::cleanup()
{
    if (QTest::currentTestFailed() && program_)
        qWarning("NALF_it's output:\n%s", program_->Output().constData());
    program_.reset();
}

QRect E2eScaling::Frame(const QString& window) const
{
    QRect frame = desktop_->ScreenGeometry(window);
    if (!display_.HasWindowManager())
        return frame;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    QStringList sides;
    WaitFor(
        [&] {
            sides = desktop_->Property(window, QStringLiteral("_NET_FRAME_EXTENTS"))
                        .section(QLatin1Char('='), 1)
                        .split(QLatin1Char(','));
            return sides.size() == 4;
        },
        15000);
    if (sides.size() != 4)
        return {};
    return frame.adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(),
                          sides[1].trimmed().toInt(), sides[3].trimmed().toInt());
}

void E2eScaling::CheckPlacement(const QString& window, const QString& what)
{
    // The window manager may move a window once more after mapping it, and
    // on a busy machine it may take seconds to: the wait ends as soon as the
    // frame is in place.
    QRect frame;
    const bool placed = WaitFor(
        [&] {
            frame = Frame(window);
            return frame.isValid() && frame.top() == 0;
        },
        15000);
    const QString where = QStringLiteral("%1: frame at %2, %3, %4 × %5")
                              .arg(what)
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height());
    QVERIFY2(placed, qPrintable(where));
    QCOMPARE(desktop_->Geometry(window).width(), kWorksheetWidth * kScale);
    QVERIFY2(frame.height() > kScreen.height(), qPrintable(where));
    // Across, it fits: centred, to a pixel.
    QVERIFY2(qAbs(frame.left() - (kScreen.width() - frame.width()) / 2) <= 1, qPrintable(where));
}

void E2eScaling::framesOnScreen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(Program::InstallInto(dir.path(), &error), qPrintable(error));
    program_ = std::make_unique<Program>(display_.Name());
    program_->SetEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(kScale));
    QString worksheet;
    QVERIFY2(StartAndWaitForWorksheet(*program_, *desktop_, dir.path(), QStringLiteral("C"),
                                      dir.filePath(QStringLiteral("no-cups.sock")), &worksheet, &error),
             qPrintable(error));
    const QString wm = display_.HasWindowManager() ? QStringLiteral("-openbox") : QString();
    CheckPlacement(worksheet, QStringLiteral("worksheet"));
    QVERIFY2(desktop_->Screenshot(worksheet, kWorksheetTitle, QStringLiteral("scale2-worksheet") + wm, &error),
             qPrintable(error));
    if (QTest::currentTestFailed())
        return;

    // The figures, then "Calcola" from the keyboard: Tab to the note, Tab to
    // the button, Enter.
    QVERIFY2(TypeIntoWorksheet(*desktop_, worksheet,
                               QStringLiteral("100\t15\t50\t10\t0.6\t20\t70\t55\t\t"), &error),
             qPrintable(error));
    QVERIFY(desktop_->Keys({QStringLiteral("Return")}));
    const QString results = desktop_->WaitForWindow(kResultsTitle);
    QVERIFY2(!results.isEmpty(), "\"Calcola\" showed no results");
    CheckPlacement(results, QStringLiteral("results"));
    QVERIFY2(desktop_->Screenshot(results, kResultsTitle, QStringLiteral("scale2-results") + wm, &error),
             qPrintable(error));
    // The menu bar is the first thing in the window, so it is on the screen.
    QVERIFY(desktop_->ScreenGeometry(results).top() >= 0);
}

QTEST_GUILESS_MAIN(E2eScaling)
#include "tst_e2e_scaling.moc"

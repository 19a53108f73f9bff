#include <QTest>
class TestSingleCaseTab : public QObject { Q_OBJECT };
QTEST_MAIN(TestSingleCaseTab)
#include "tst_single_case_tab.moc"

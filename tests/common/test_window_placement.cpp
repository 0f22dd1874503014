#include <QtTest>

#include "common/WindowPlacement.h"

// Where tool windows open beside the request table, and how a window is
// brought back on a screen: rectangles in, a rectangle out.

namespace {

const QRect kScreen(0, 0, 1600, 900);

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void beside_data();
    void beside();
    void keepOnScreen_data();
    void keepOnScreen();
};

void TestWindowPlacement::beside_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("room on the right") << QRect(0, 100, 800, 400) << QSize(600, 500) << kScreen
                                       << QRect(800, 100, 600, 500);
    QTest::newRow("room on the left only") << QRect(900, 100, 600, 400) << QSize(500, 300) << kScreen
                                           << QRect(400, 100, 500, 300);
    // Too high to go whole below a table that ends at 500: moved up, it
    // covers less of the table there than anywhere else.
    QTest::newRow("below, moved up to stay on screen") << QRect(100, 0, 1400, 500) << QSize(700, 500) << kScreen
                                                       << QRect(100, 400, 700, 500);
    QTest::newRow("right, moved up to stay on screen") << QRect(0, 600, 800, 200) << QSize(600, 500) << kScreen
                                                       << QRect(800, 400, 600, 500);
    // The table fills the screen: the window covers the least it can.
    QTest::newRow("no room anywhere") << QRect(0, 0, 1600, 800) << QSize(900, 520) << kScreen
                                      << QRect(0, 380, 900, 520);
    QTest::newRow("larger than the screen") << QRect(0, 0, 800, 450) << QSize(2460, 1200) << kScreen
                                            << QRect(0, 0, 1600, 900);
    QTest::newRow("second screen to the right")
        << QRect(1700, 50, 700, 400) << QSize(600, 400) << QRect(1600, 0, 1920, 1080) << QRect(2400, 50, 600, 400);
}

void TestWindowPlacement::beside()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QRect, placed);
    const QRect r = kv::PlaceBeside(owner, size, screen);
    QCOMPARE(r, placed);
    QVERIFY(screen.contains(r));
}

void TestWindowPlacement::keepOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("kept");
    QTest::newRow("on screen: unchanged") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
    QTest::newRow("off the left edge") << QRect(-432, 50, 1200, 600) << QRect(0, 50, 1200, 600);
    QTest::newRow("wider than the screen") << QRect(-432, 50, 2460, 700) << QRect(0, 50, 1600, 700);
    QTest::newRow("on a screen that is gone") << QRect(2000, 1200, 400, 300) << QRect(1200, 600, 400, 300);
}

void TestWindowPlacement::keepOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(QRect, kept);
    QCOMPARE(kv::KeepOnScreen(window, kScreen), kept);
}

} // namespace

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"

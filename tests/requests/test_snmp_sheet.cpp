/*
 * Drives the SNMP request dialog through real key events and button clicks to check its grid:
 * copying and pasting tab-separated blocks, refused pastes, undo and redo over several kinds of
 * edit, CSV export and import, rows moving up over empty rows, the context menu, and shortcuts
 * pressed while a button has the focus. Each test builds its own SheetFixture, which writes a
 * generated request table into a temporary project, shows the dialog and waits until it is active,
 * so that key sequences sent to QApplication::focusWidget() reach it. Message boxes and file
 * dialogs are scripted services: their answers are set before an action and their logs are read
 * after it.
 */
#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include "TestFiles.h"
#include "common/UServices.h"
#include "requests/SnmpRequests.h"
#include "requests/SnmpTableModel.h"
#include "requests/SnmpTableText.h"
#include "requests/USNMPManagerAccess.h"
#include "state/AppState.h"

using kv::SnmpRequest;

namespace {

// Rows 1..count with distinct texts, check boxes and the hidden column set.
QByteArray tableFile(int count)
{
    // Starts from kv::SnmpMaxRows reset rows and fills only the first count of them; the other
    // rows stay as SnmpRequest::ResetRow() gives them, which later checks compare against. Enable
    // is never set here, so any Y it shows comes from the reset row.
    QVector<SnmpRequest> t(kv::SnmpMaxRows, SnmpRequest::ResetRow());
    for (int i = 1; i <= count; ++i) {
        SnmpRequest& r = t[i - 1];
        r.IP_Address = QStringLiteral("10.0.0.%1").arg(i);
        r.Version = QStringLiteral("2");
        r.Community_String = QStringLiteral("Marble");
        r.OID = QStringLiteral("1.3.6.1.2.1.1.%1.0").arg(i);
        r.Type = QStringLiteral("Int");
        r.Mode = QStringLiteral("Get");
        r.On_Change = QStringLiteral("N");
        // On_Command is the column the grid hides. Giving it Y next to an On_Change of N lets
        // tests tell whether a copy skipped it or a paste wrote into it.
        r.On_Command = QStringLiteral("Y");
        r.On_Timer = QStringLiteral("Y");
        r.Time = QStringLiteral("1000");
        r.Position = QString::number(i);
        r.Number_Bytes = QStringLiteral("4");
        r.ConvertFrom = QStringLiteral("None");
        r.Cancel = QStringLiteral("N");
        r.Mnemonic = QStringLiteral("m%1").arg(i);
    }
    // These bytes are what show() writes to the project's manager file and what exportAndImport
    // compares the saved file against.
    return kv::SnmpRequestsXml(t);
}

} // namespace

// The request dialog shown on a temporary configuration, keys sent to the
// widget that has the focus, as a user's keys are.
struct SheetFixture {
    // Members are constructed in declaration order, and the constructor relies on it: dir exists
    // before state takes its path, and messages and files exist before their addresses go into
    // services.
    QTemporaryDir dir;
    kv::ScriptedMessageService messages;
    kv::ScriptedFileDialogs files;
    kv::UiServices services;
    kv::AppState state;
    TFSNMPManagerAccess dialog;
    // grid and model point into the dialog; they are looked up once in the constructor and live
    // only as long as dialog.
    QTableView* grid;
    kv::SnmpTableModel* model;

    SheetFixture()
        : state(dir.path())
        , dialog(state, (services.messages = &messages, services.files = &files, services))
    {
        // The project folder is created before OpenProject("P") so that the name refers to an
        // existing project; show() later writes to state.SnmpManagerPath.
        QDir(dir.path()).mkpath(QStringLiteral("PROJECTS/P/bin"));
        state.OpenProject(QStringLiteral("P"));
        // The grid is found by its object name; if the dialog's table were renamed, findChild
        // would return null and every test would fail on it.
        grid = dialog.findChild<QTableView*>(QStringLiteral("ACG_SNMP"));
        model = dialog.tableModel();
    }
    // Returns false when FormShow() refuses to load the written table or when the window never
    // becomes active; callers wrap it in QVERIFY.
    bool show(int rows)
    {
        writeFile(state.SnmpManagerPath, tableFile(rows));
        if (!dialog.FormShow())
            return false;
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    // Row numbers here are 1-based, as the dialog's messages count them, and are shifted to the
    // model's 0-based rows: setCurrent(2, kv::ColIpAddress) selects model row 1. Columns are
    // kv::Col values passed through unchanged.
    void setCurrent(int row, int column) { grid->setCurrentIndex(model->index(row - 1, column)); }
    // Reads the stored row data, not the view's display, so check box cells compare as their Y or
    // N texts.
    QString cell(int row, int column) const { return model->rows().at(row - 1).field(column); }
    void keys(QKeySequence seq)
    {
        // Keys go to whichever widget holds the focus (grid, open cell editor or button), as a
        // keyboard's would. A QVERIFY failing here returns only from this helper; QtTest still
        // records the failure.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keySequence(target, seq);
        // The short wait lets events posted by the shortcut's handler run before the test reads
        // the result.
        QTest::qWait(20);
    }
    void type(const QString& text)
    {
        // Focus is read again for every character because the first printable key on the grid
        // opens a cell editor, which then takes the following keys; a newline is sent as Return so
        // that the editor commits.
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            if (c == QLatin1Char('\n'))
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, c.toLatin1());
        }
        QTest::qWait(50);
    }
};

// Each slot builds its own SheetFixture, so no test depends on state left by another.
class TestSnmpSheet : public QObject {
    Q_OBJECT
private slots:
    void copyBlockToClipboard();
    void pasteBlockFromClipboard();
    void refusedPasteChangesNothing();
    void undoRedoAcrossEdits();
    void exportAndImport();
    void rowsBelowAnEmptyRowMoveUp();
    void importRefusedOrDeclined();
    void contextMenu();
    void keysAfterAButton_data();
    void keysAfterAButton();
};

void TestSnmpSheet::copyBlockToClipboard()
{
    SheetFixture f;
    QVERIFY(f.show(3));
    // Rows 2..3 from On_Change to Time: the hidden column is not copied,
    // check boxes go as Y and N.
    f.grid->selectionModel()->select(
        QItemSelection(f.model->index(1, kv::ColOnChange), f.model->index(2, kv::ColTime)),
        QItemSelectionModel::ClearAndSelect);
    // The selection spans On_Change, On_Command, On_Timer and Time in the model, but the hidden
    // On_Command is skipped, so each row copies as three cells (N, Y, 1000) joined by tabs and
    // ended by LF.
    f.keys(QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("N\tY\t1000\nN\tY\t1000\n"));

    // A whole row, as a click on its number selects it.
    f.grid->selectRow(0);
    f.keys(QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Y\t10.0.0.1\t2\tMarble\t1.3.6.1.2.1.1.1.0\tInt\tGet\tN\tY\t1000\t1\t4\tNone\tN\tm1\n"));
}

void TestSnmpSheet::pasteBlockFromClipboard()
{
    SheetFixture f;
    QVERIFY(f.show(2));
    // What a spreadsheet puts there: CR LF and a line end after the last row.
    QGuiApplication::clipboard()->setText(QStringLiteral("10.0.1.1\t1\tpublic\r\n10.0.1.2\t3\tprivate\r\n"));
    // Pasted at row 2, the block covers rows 2 and 3 in the IP address, Version and Community
    // columns. Row 3 was a reset row in a two-row table, so it follows the data directly and no
    // move message is expected.
    f.setCurrent(2, kv::ColIpAddress);
    f.keys(QKeySequence::Paste);
    QCOMPARE(f.cell(2, kv::ColIpAddress), QStringLiteral("10.0.1.1"));
    QCOMPARE(f.cell(2, kv::ColVersion), QStringLiteral("1"));
    QCOMPARE(f.cell(3, kv::ColCommunity), QStringLiteral("private"));
    QCOMPARE(f.cell(3, kv::ColEnable), QStringLiteral("Y"));
    QVERIFY(f.messages.log.isEmpty());
    // The block pasted is selected.
    QCOMPARE(f.grid->selectionModel()->selectedIndexes().size(), 6);

    // Over the hidden column: OnChange, OnTimer, Time; OnCMD keeps its value.
    QGuiApplication::clipboard()->setText(QStringLiteral("y\tn\t250"));
    f.setCurrent(1, kv::ColOnChange);
    f.keys(QKeySequence::Paste);
    QCOMPARE(f.cell(1, kv::ColOnChange), QStringLiteral("Y"));
    QCOMPARE(f.cell(1, kv::ColOnCommand), QStringLiteral("Y"));
    QCOMPARE(f.cell(1, kv::ColOnTimer), QStringLiteral("N"));
    QCOMPARE(f.cell(1, kv::ColTime), QStringLiteral("250"));

    // While a cell is being edited, the editor takes the keys.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    f.setCurrent(1, kv::ColMnemonic);
    // Typing opens an editor on row 1's mnemonic, so the paste below inserts the clipboard text
    // into that editor instead of pasting into the grid; the unchanged m2 in row 2 shows the
    // grid's paste never ran.
    f.type(QStringLiteral("ab"));
    f.keys(QKeySequence::Paste);
    f.type(QStringLiteral("\n"));
    QCOMPARE(f.cell(1, kv::ColMnemonic), QStringLiteral("abpasted"));
    QCOMPARE(f.cell(2, kv::ColMnemonic), QStringLiteral("m2"));
}

void TestSnmpSheet::refusedPasteChangesNothing()
{
    SheetFixture f;
    QVERIFY(f.show(3));
    // Row 511 holds data, so that a paste at row 512 stays there.
    f.model->setData(f.model->index(510, kv::ColMnemonic), QStringLiteral("spare"));
    const int undone = f.dialog.undoStack()->count();
    const QVector<SnmpRequest> before = f.model->rows();
    QGuiApplication::clipboard()->setText(QStringLiteral("10.0.9.1\tGet\n10.0.9.2\tWalk\n"));
    // The first row's OID cell would be accepted, but its Type cell "Get" is not, and the whole
    // paste is dropped: rows, messages and undo count show that nothing was partly applied.
    f.setCurrent(2, kv::ColOid); // OID, then Type: "Get" is no type
    f.keys(QKeySequence::Paste);
    QVERIFY(f.model->rows() == before);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Row 2, column Type: \"Get\" is not a value of this column. Nothing was changed.")});
    QCOMPARE(f.dialog.undoStack()->count(), undone);

    f.messages.log.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\n"));
    // Two lines at row 512 put the second one at row 513, beyond the kv::SnmpMaxRows rows; the
    // message names that first cell outside the table.
    f.setCurrent(512, kv::ColMnemonic);
    f.keys(QKeySequence::Paste);
    QVERIFY(f.model->rows() == before);
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Row 513, column Mnemonic: the pasted cells go past row 512. Nothing was changed.")});
}

void TestSnmpSheet::undoRedoAcrossEdits()
{
    SheetFixture f;
    QVERIFY(f.show(3));
    const QVector<SnmpRequest> original = f.model->rows();

    // 1. typed into a cell
    f.setCurrent(1, kv::ColMnemonic);
    // The Return commits the edit, which becomes the first of the five undo commands counted
    // below.
    f.type(QStringLiteral("fan\n"));
    QCOMPARE(f.cell(1, kv::ColMnemonic), QStringLiteral("fan"));
    const QVector<SnmpRequest> afterEdit = f.model->rows();
    // 2. a check box toggled
    f.setCurrent(2, kv::ColCancel);
    // Space on the grid toggles the check box of the current cell; Cancel goes from N to Y.
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCOMPARE(f.cell(2, kv::ColCancel), QStringLiteral("Y"));
    // 3. a block pasted
    QGuiApplication::clipboard()->setText(QStringLiteral("x1\nx2"));
    f.setCurrent(1, kv::ColMnemonic);
    f.keys(QKeySequence::Paste);
    const QVector<SnmpRequest> afterPaste = f.model->rows();
    // 4. a row inserted before row 1, 5. row 3 deleted
    f.setCurrent(1, kv::ColEnable);
    // Inserting before row 1 pushes every row down by one, which is why x1 is then found in row 2.
    f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_InsRow"))->click();
    QCOMPARE(f.cell(2, kv::ColMnemonic), QStringLiteral("x1"));
    const QVector<SnmpRequest> afterInsert = f.model->rows();
    // Deleting a row asks for confirmation first; the scripted answer is yes.
    f.messages.answers = {true};
    f.setCurrent(3, kv::ColEnable);
    // Row 3 now holds what was row 2 (x2, Cancel Y); after it goes, the old row 3 with m3 moves up
    // into its place.
    f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_DelRow"))->click();
    QCOMPARE(f.cell(3, kv::ColMnemonic), QStringLiteral("m3"));
    const QVector<SnmpRequest> afterDelete = f.model->rows();
    QCOMPARE(f.dialog.undoStack()->count(), 5);

    // The button clicks left the focus on a button; it is put back on the grid before the undo
    // keys are sent.
    f.grid->setFocus();
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.model->rows() == afterInsert);
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.model->rows() == afterPaste);
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Two more undos take back the paste and the check box toggle together, reaching the state
    // right after typing.
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.model->rows() == afterEdit);
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.model->rows() == original);
    // The stack is empty at this point, so the extra Ctrl+Z must be a no-op rather than an error.
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z)); // nothing more to undo
    QVERIFY(f.model->rows() == original);

    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(f.model->rows() == afterEdit);
    QCOMPARE(f.grid->currentIndex(), f.model->index(0, kv::ColMnemonic)); // the cell undone is shown
    // Ctrl+Shift+Z works as redo too; two of them redo the toggle and the paste.
    f.keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    f.keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QVERIFY(f.model->rows() == afterPaste);
    // The last two redos restore the insert and then the delete.
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(f.model->rows() == afterDelete);

    // A new showing starts without history.
    QVERIFY(f.dialog.FormShow());
    QCOMPARE(f.dialog.undoStack()->count(), 0);
}

void TestSnmpSheet::exportAndImport()
{
    SheetFixture f;
    QVERIFY(f.show(3));
    const QString csv = f.dir.filePath(QStringLiteral("table.csv"));
    // files.answer is what the scripted save dialog returns; lastFilter and lastProposedName
    // record what the dialog was asked with.
    f.files.answer = csv;
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(f.files.lastFilter, QStringLiteral("CSV files (*.csv)"));
    QCOMPARE(f.files.lastProposedName, QStringLiteral("SNMP_Manager.csv"));
    const QByteArray exported = readAll(csv);
    // The export writes exactly the bytes SnmpRequestsCsv produces for the grid's rows.
    QCOMPARE(exported, kv::SnmpRequestsCsv(f.model->rows()));

    // Changed in a spreadsheet: one row less, a new mnemonic.
    QByteArray edited = exported;
    edited.replace("m2", "pump 2");
    // The search for the last CR LF starts before the final line end, so it finds the one after
    // row 2; adding 2 keeps that line end and drops row 3. For text ending
    // "...m2\r\nY,...,m3\r\n", only the m3 line goes.
    edited.truncate(edited.lastIndexOf("\r\n", edited.size() - 3) + 2);
    writeFile(csv, edited);
    f.files.openAnswer = csv;
    // The import asks before replacing the table; the scripted answer is yes, and the log then
    // shows that single question with No as its default.
    f.messages.answers = {true};
    const QVector<SnmpRequest> before = f.model->rows();
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log[0].kind, QStringLiteral("question"));
    QCOMPARE(f.messages.log[0].byDefault, kv::IMessageService::Default::No);
    QCOMPARE(f.cell(2, kv::ColMnemonic), QStringLiteral("pump 2"));
    // On_Command is written to the CSV even though the grid hides it, so an import brings its
    // value back.
    QCOMPARE(f.cell(2, kv::ColOnCommand), QStringLiteral("Y")); // the hidden column came back
    // The file holds two rows, so row 3 becomes a reset row instead of keeping m3.
    QVERIFY(f.model->rows().at(2) == SnmpRequest::ResetRow());
    // Nothing is written until OK; the import is undone whole.
    QCOMPARE(readAll(f.state.SnmpManagerPath), tableFile(3));
    // A single Ctrl+Z takes back every row the import changed.
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.model->rows() == before);
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // After a redo, OK saves the imported table, which is the two-row table with the renamed
    // mnemonic.
    f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
    QByteArray want = tableFile(2);
    want.replace("m2", "pump 2");
    QCOMPARE(readAll(f.state.SnmpManagerPath), want);
}

void TestSnmpSheet::rowsBelowAnEmptyRowMoveUp()
{
    SheetFixture f;
    QVERIFY(f.show(3));
    const QString went45 = QStringLiteral("The rows went into rows 4 to 5, so that no empty row comes before them and "
                                          "ends the table there.");
    // Rows 1 to 3 filled, 4 and 5 empty: cells pasted at row 6 go to row 4.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("10.0.0.6\t2\tMarble\t1.3.6.1.2.1.1.6.0\tInt\tGet\tN\tN\t1000\t20\t4\tNone\r\n"
                       "10.0.0.7\t2\tMarble\t1.3.6.1.2.1.1.7.0\tInt\tGet\tN\tN\t1000\t24\t4\tNone\r\n"));
    // Each line has twelve cells from the IP address column, spread over the visible columns with
    // On_Command skipped. Rows 4 and 5 are empty, so a paste at row 6 is placed at row 4 instead,
    // and went45 reports it.
    f.setCurrent(6, kv::ColIpAddress);
    f.keys(QKeySequence::Paste);
    QCOMPARE(f.messages.texts(), QStringList{went45});
    QCOMPARE(f.cell(4, kv::ColIpAddress), QStringLiteral("10.0.0.6"));
    QCOMPARE(f.cell(5, kv::ColIpAddress), QStringLiteral("10.0.0.7"));
    // Row 6 is left without data, because the block moved up instead of being copied.
    QVERIFY(!kv::SnmpRowHoldsData(f.model->rows().at(5)));

    // Objects added from the MIB tree at row 9 go to rows 6 to 8; they have
    // no address yet, so OK names the first of them and writes nothing.
    f.messages.log.clear();
    f.setCurrent(9, kv::ColOid);
    const QVector<kv::SnmpRowFill> fills = {{QStringLiteral("1.3.6.1.2.1.1.1.0"), QStringLiteral("String"),
                                             QStringLiteral("32"), QStringLiteral("Get"), QStringLiteral("sysDescr")},
                                            {QStringLiteral("1.3.6.1.2.1.1.3.0"), QStringLiteral("Int"),
                                             QStringLiteral("4"), QStringLiteral("Get"), QStringLiteral("sysUpTime")},
                                            {QStringLiteral("1.3.6.1.2.1.1.5.0"), QStringLiteral("String"),
                                             QStringLiteral("32"), QStringLiteral("Get"), QStringLiteral("sysName")}};
    // Three rows of MIB objects requested at row 9 are placed right after row 5; the returned
    // count is the number of rows added.
    QCOMPARE(f.dialog.AddMibRows(&f.dialog, fills, {}), 3);
    QTest::qWait(20);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("The rows went into rows 6 to 8, so that no empty row "
                                                            "comes before them and ends the table there.")});
    for (int r = 6; r <= 8; ++r)
        QCOMPARE(f.cell(r, kv::ColOid), fills.at(r - 6).oid);
    const QByteArray before = readAll(f.state.SnmpManagerPath);
    f.messages.log.clear();
    // The data check refuses the first of the new rows because it has no address: one message, the
    // dialog stays open and the manager file keeps its bytes.
    f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
    QTest::qWait(20);
    QCOMPARE(f.messages.texts().size(), 1);
    QVERIFY2(f.messages.texts().constFirst().startsWith(QStringLiteral("Error row 6!! The row has no IP Address")),
             qPrintable(f.messages.texts().constFirst()));
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(readAll(f.state.SnmpManagerPath), before);

    // With their addresses and conversions, OK keeps every row, and the
    // reopened table shows them.
    QGuiApplication::clipboard()->setText(QStringLiteral("10.0.0.8\r\n10.0.0.9\r\n10.0.0.10\r\n"));
    f.setCurrent(6, kv::ColIpAddress);
    f.keys(QKeySequence::Paste);
    QGuiApplication::clipboard()->setText(QStringLiteral("None\r\nNone\r\nNone\r\n"));
    f.setCurrent(6, kv::ColConvertFrom);
    f.keys(QKeySequence::Paste);
    const QVector<SnmpRequest> table = f.model->rows();
    f.messages.log.clear();
    // This OK succeeds: no messages and the dialog closes. Showing it again reloads the saved
    // file, and the rows match what was in the grid.
    f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
    QTest::qWait(20);
    QCOMPARE(f.messages.texts(), QStringList());
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.dialog.FormShow());
    f.dialog.show();
    f.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QVERIFY(f.model->rows() == table);

    // Exported, and imported from a file with blank lines between its rows:
    // the rows move up, and the message says where.
    const QString csv = f.dir.filePath(QStringLiteral("gap.csv"));
    QByteArray text = kv::SnmpRequestsCsv(table);
    const int row4 = text.indexOf("Y,10.0.0.6,");
    text.insert(row4, "\r\n\r\n");
    writeFile(csv, text);
    f.files.openAnswer = csv;
    f.messages.log.clear();
    f.messages.answers = {true};
    // The import answers the replace question first (hence mid(1)); then the rows after the gap
    // move up, giving back exactly the saved table.
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(f.messages.texts().mid(1), QStringList{QStringLiteral("The rows went into rows 1 to 8, so that no empty "
                                                                   "row comes before them and ends the table there.")});
    QVERIFY(f.model->rows() == table);
}

void TestSnmpSheet::importRefusedOrDeclined()
{
    SheetFixture f;
    QVERIFY(f.show(2));
    const QVector<SnmpRequest> before = f.model->rows();
    const QString csv = f.dir.filePath(QStringLiteral("bad.csv"));
    f.files.openAnswer = csv;

    writeFile(csv, "IP_Address;Mnemonic\r\n10.0.0.1;a\r\n10.0.0.2;" + QByteArray(kv::SnmpCellMaxLength + 1, 'm') + "\r\n");
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Line 3 of the file: Row 2, column Mnemonic: the text is longer than 1024 "
                                        "characters. Nothing was changed.")});

    f.messages.log.clear();
    writeFile(csv, "IP_Address\r\n10.0.0.1\r\n");
    // The file is valid, but declining the replace question leaves the rows as they were; the
    // question is the only message.
    f.messages.answers = {false}; // the question before replacing
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(f.messages.log.size(), 1);
    QVERIFY(f.model->rows() == before);

    f.messages.log.clear();
    // A missing file yields one message starting with its native path. None of the three attempts
    // leaves an undo command behind.
    f.files.openAnswer = f.dir.filePath(QStringLiteral("missing.csv"));
    f.keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(f.messages.log.size(), 1);
    QVERIFY(f.messages.log[0].text.startsWith(QDir::toNativeSeparators(f.files.openAnswer)));
    QVERIFY(f.model->rows() == before);
    QCOMPARE(f.dialog.undoStack()->count(), 0);
}

void TestSnmpSheet::contextMenu()
{
    SheetFixture f;
    QVERIFY(f.show(1));
    QStringList texts;
    // Separators are skipped, and each shortcut is written in PortableText so that the string does
    // not change with the platform's key names.
    for (QAction* a : f.dialog.contextMenu()->actions()) {
        if (!a->isSeparator())
            texts << a->text() + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText);
    }
    // Both the order of the entries and their shortcuts are fixed here; adding or moving an entry
    // changes this string.
    QCOMPARE(texts.join(QLatin1Char(',')),
             QStringLiteral("Undo|Ctrl+Z,Redo|Ctrl+Y,Copy Cells|Ctrl+C,Paste Cells|Ctrl+V,Export...|Ctrl+E,Import...|Ctrl+I,"
                            "Test Requests|Ctrl+T,Browse Agent...|Ctrl+B,Data map|Ctrl+M,MIB Library...|Ctrl+L,MIB Tree...|Ctrl+Shift+L"));
    // The row buttons are as they were.
    QCOMPARE(f.dialog.findChild<QPushButton*>(QStringLiteral("Btn_CopyRow"))->text(), QStringLiteral("Copy Row"));
}

void TestSnmpSheet::keysAfterAButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("keys");
    // Each row names a button to click first and the key sequence to press while that button still
    // has the focus.
    QTest::newRow("Insert Row, then undo") << QStringLiteral("Btn_InsRow") << QKeySequence(Qt::CTRL | Qt::Key_Z);
    QTest::newRow("Delete Row, then undo") << QStringLiteral("Btn_DelRow") << QKeySequence(Qt::CTRL | Qt::Key_Z);
    QTest::newRow("Copy Row, then copy cells") << QStringLiteral("Btn_CopyRow") << QKeySequence(Qt::CTRL | Qt::Key_C);
    QTest::newRow("Insert Row, then export") << QStringLiteral("Btn_InsRow") << QKeySequence(Qt::CTRL | Qt::Key_E);
}

// The grid's keys work while the focus is on a button of the dialog, as it is
// after a click on one.
void TestSnmpSheet::keysAfterAButton()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    SheetFixture f;
    QVERIFY(f.show(3));
    const QVector<SnmpRequest> original = f.model->rows();
    // Row 2's mnemonic is current, so the Copy Row case expects m2 on the clipboard.
    f.setCurrent(2, kv::ColMnemonic);
    // Delete Row asks for confirmation; yes is answered for that case and unused by the others.
    f.messages.answers = {true};
    auto* b = f.dialog.findChild<QPushButton*>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::qWait(20);
    // The click has to leave the focus on the button; otherwise the shortcut would reach the grid
    // directly and the test would prove nothing.
    QCOMPARE(QApplication::focusWidget(), b);
    // The clipboard is cleared so that a copy result cannot come from an earlier step.
    QGuiApplication::clipboard()->clear();
    f.files.answer = f.dir.filePath(QStringLiteral("table.csv"));
    f.keys(keys);
    QCoreApplication::processEvents();
    // After Insert Row or Delete Row, a single undo brings back the three-row table; Ctrl+C copies
    // only the current cell; Ctrl+E exports to the scripted file name.
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_Z))
        QVERIFY(f.model->rows() == original);
    else if (keys == QKeySequence(Qt::CTRL | Qt::Key_C))
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("m2\n"));
    else
        QCOMPARE(readAll(f.files.answer), kv::SnmpRequestsCsv(f.model->rows()));
}

// QTEST_MAIN creates a QApplication, which the widgets, the focus handling and the clipboard need.
QTEST_MAIN(TestSnmpSheet)
#include "test_snmp_sheet.moc"

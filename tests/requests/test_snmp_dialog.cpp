/*
 * Drives the SNMP manager access dialog through a Qt Test suite, each test building a fresh
 * DialogFixture on a temporary project. The fixture writes a generated SNMP_Manager.xml, has the
 * dialog load it through FormShow, and exposes the grid and its table model. Answers to message
 * boxes are queued in a scripted message service, and the tests read its log afterwards. Tests act
 * through buttons, key clicks, mouse double-clicks or direct model and delegate calls, then
 * compare model rows, cell roles, view geometry and the file on disk. The fixture helpers count
 * rows from 1, while model indexes count from 0.
 */
#include <QtTest>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include "TestFiles.h"
#include "state/AppState.h"
#include "common/UServices.h"
#include "requests/SnmpRequests.h"
#include "requests/SnmpTableModel.h"
#include "requests/USNMPManagerAccess.h"

using kv::SnmpRequest;

namespace {

// Row i of a generated table: every field distinct, the hidden column too.
SnmpRequest numberedRow(int i)
{
    SnmpRequest r;
    // Each field gets "c<column>r<row>", so row 2 column 16 reads "c16r2". After a shift, the
    // tests can tell from this text which row landed where.
    for (int c = 1; c <= kv::SnmpFieldCount; ++c)
        r.field(c) = QStringLiteral("c%1r%2").arg(c).arg(i);
    // Disabled rows let OK pass despite their placeholder contents; okChecksAndWrites enables one
    // on purpose to provoke an error.
    r.Enable = QStringLiteral("N");
    // Each row gets a distinct, non-empty address, because a row without an address ends the
    // table; row 300 gets 10.0.1.44.
    r.IP_Address = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
    // The hidden On_Command column alternates, Y on odd rows, so copy tests can see that it
    // travels with the row.
    r.On_Command = i % 2 ? QStringLiteral("Y") : QStringLiteral("N");
    return r;
}

// Returns a file holding `rows` generated rows. Rows beyond SnmpMaxRows cannot go through the
// fixed-size vector, so they are spliced in as raw XML, all with one address.
QByteArray tableFile(int rows)
{
    // Unused slots stay ResetRow, which is what untouched rows are later compared against.
    QVector<SnmpRequest> t(kv::SnmpMaxRows, SnmpRequest::ResetRow());
    QByteArray extra;
    for (int i = 1; i <= rows; ++i) {
        if (i <= kv::SnmpMaxRows)
            t[i - 1] = numberedRow(i);
        else
            extra += "<row IP_Address=\"10.9.9.9\"/>";
    }
    QByteArray b = kv::SnmpRequestsXml(t);
    if (!extra.isEmpty())
        b.insert(b.indexOf("</SNMP_Agent_Access>"), extra);
    return b;
}

} // namespace

// A dialog on a temporary configuration, with scripted message boxes.
struct DialogFixture {
    // Members are built in declaration order, and that order matters: the directory exists before
    // state takes its path, and messages exists before the dialog receives services.
    QTemporaryDir dir;
    kv::ScriptedMessageService messages;
    kv::UiServices services;
    kv::AppState state;
    TFSNMPManagerAccess dialog;
    QTableView* grid;
    kv::SnmpTableModel* model;

    // The comma expression points services.messages at the scripted service before services is
    // passed on, so every box the dialog raises goes to the script.
    DialogFixture()
        : state(dir.path())
        , dialog(state, (services.messages = &messages, services))
    {
        // The project folder is made before OpenProject("P") runs; the tests then use the paths
        // state holds, such as SnmpManagerPath and ParGenPath.
        QDir(dir.path()).mkpath(QStringLiteral("PROJECTS/P/bin"));
        state.OpenProject(QStringLiteral("P"));
        // The grid is found by object name, just as click() finds buttons by object name.
        grid = dialog.findChild<QTableView*>(QStringLiteral("ACG_SNMP"));
        model = dialog.tableModel();
    }
    // Writes SNMP_Manager.xml with `rows` generated rows and shows it.
    bool open(int rows)
    {
        // The file is written before FormShow, and FormShow's result tells whether the dialog
        // agreed to show.
        writeFile(state.SnmpManagerPath, tableFile(rows));
        return dialog.FormShow();
    }
    // Row is 1-based and column is the model column; setCurrent(3, ColOid) selects model index (2,
    // ColOid).
    void setCurrent(int row, int column) { grid->setCurrentIndex(model->index(row - 1, column)); }
    // Returns a copy of the model's row, 1-based like setCurrent.
    SnmpRequest row(int r) const { return model->rows().at(r - 1); }
    void click(const char* button)
    {
        // The button's own click() runs the dialog's handler synchronously, so its effects are
        // visible on return.
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
};

class TestSnmpDialog : public QObject {
    Q_OBJECT
private slots:
    void layoutHeadersAndHints();
    void deleteRow_data();
    void deleteRow();
    void insertRow();
    void copyAndPaste();
    void pasteRefused();
    void enterJump_data();
    void enterJump();
    void enterEndsEditAndJumps();
    void typingIntoCells_data();
    void typingIntoCells();
    void listCellKeys_data();
    void listCellKeys();
    void longOidShowsWhole();
    void headerAutoSize_data();
    void headerAutoSize();
    void checkBoxCells();
    void pickListKeepsFileValue();
    void limitMarks();
    void okChecksAndWrites();
    void surplusRowsWarnOnOpening();
    void unreadableDocumentDoesNotOpen_data();
    void unreadableDocumentDoesNotOpen();
};

void TestSnmpDialog::layoutHeadersAndHints()
{
    DialogFixture f;
    QVERIFY(f.open(3));
    QCOMPARE(f.dialog.size(), QSize(1230, 337));
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Set SNMP Manager Access"));
    QCOMPARE(f.dialog.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("KV52013"));
    // Only 3 rows are in the file, yet the model holds 512 rows and 17 columns.
    QCOMPARE(f.model->rowCount(), 512);
    QCOMPARE(f.model->columnCount(), 17);
    QVERIFY(f.dialog.FormShow()); // hidden columns and widths survive a reload
    QVERIFY(f.grid->isColumnHidden(kv::ColOnCommand));
    QVERIFY(f.grid->isColumnHidden(kv::ColRowNumber)); // the vertical header shows the numbers
    QCOMPARE(f.model->headerData(kv::ColOnChange, Qt::Horizontal).toString(), QStringLiteral("OnChange"));
    QCOMPARE(f.model->headerData(kv::ColConvertFrom, Qt::Horizontal).toString(), QStringLiteral("Conversion"));
    QCOMPARE(f.model->headerData(kv::ColMnemonic, Qt::Horizontal).toString(), QStringLiteral("Mnemonic"));
    QCOMPARE(f.dialog.Hint_SNMP().size(), 16);
    QCOMPARE(f.model->headerData(kv::ColOid, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Object Identifier"));
    QCOMPARE(f.model->headerData(kv::ColCancel, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Enable/Disable Cancel Data if no answer from Agent"));
    // Model row 1 is table row 2, and field 16 is the Mnemonic, so the tooltip repeats the cell
    // text "c16r2".
    QCOMPARE(f.model->index(1, kv::ColMnemonic).data(Qt::ToolTipRole).toString(), QStringLiteral("c16r2"));
    // Vertical section 5 reads "6": the header shows 1-based row numbers in place of the hidden
    // column.
    QCOMPARE(f.model->headerData(5, Qt::Vertical).toString(), QStringLiteral("6"));
    QCOMPARE(f.grid->columnWidth(kv::ColCommunity), 106);

    f.dialog.show();
    f.dialog.resize(1400, 500);
    // QTRY is used because the layout applies the resize through queued events.
    QTRY_COMPARE(f.grid->width(), 1400);
    // The grid takes the full width and the height minus 69 and 40 pixels, which is 391 here.
    QCOMPARE(f.grid->height(), 500 - 69 - 40);
    // Shrunk as far as it goes, every button and a few rows stay in sight.
    f.dialog.resize(70, 179);
    // Lets the layout settle at the minimum size before any geometry is read.
    QCoreApplication::processEvents();
    // Each button's geometry is mapped from its parent into dialog coordinates, so buttons inside
    // nested widgets are checked too; a failure names the button.
    for (QPushButton* b : f.dialog.findChildren<QPushButton*>())
        QVERIFY2(f.dialog.rect().contains(b->geometry().translated(b->parentWidget()->mapTo(&f.dialog, QPoint()))),
                 qPrintable(b->objectName()));
    // At least four rows of 20 pixels stay visible in the viewport.
    QVERIFY(f.grid->viewport()->height() >= 4 * 20);
}

void TestSnmpDialog::deleteRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    // Row 512 runs on a full table, so it is the last, filled row that gets deleted.
    QTest::newRow("row 5, yes") << 5 << true;
    QTest::newRow("row 5, no") << 5 << false;
    QTest::newRow("row 512") << 512 << true;
}

void TestSnmpDialog::deleteRow()
{
    QFETCH(int, row);
    QFETCH(bool, yes);
    DialogFixture f;
    QVERIFY(f.open(row == 512 ? 512 : 10));
    const QVector<SnmpRequest> before = f.model->rows();
    f.setCurrent(row, kv::ColOid);
    // Exactly one answer is queued for the confirmation question.
    f.messages.answers = {yes};
    f.click("Btn_DelRow");
    // The question carries the 1-based row number chosen with setCurrent.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Are you sure to delete the Row number %1").arg(row)});

    // After Yes the row is removed, later rows move up one, and a default-constructed request
    // fills slot 512; deleting row 5 of 10 moves rows 6..10 to 5..9. After No nothing changes.
    QVector<SnmpRequest> expected = before;
    if (yes) {
        expected.remove(row - 1);
        SnmpRequest empty;
        expected.append(empty);
    }
    for (int r = 1; r <= 512; ++r)
        QCOMPARE(f.row(r), expected.at(r - 1));
    // Model row 9 still reads "10", so the row-number column follows position, not content.
    QCOMPARE(f.model->index(9, kv::ColRowNumber).data().toString(), QStringLiteral("10"));
}

void TestSnmpDialog::insertRow()
{
    DialogFixture f;
    QVERIFY(f.open(512));
    // Row 512 holds a request: asked first, and Enter alone keeps it.
    f.setCurrent(1, kv::ColIpAddress);
    // With no answer queued, only the question is logged and the table stays as it was, matching
    // the No default checked below.
    f.click("Btn_InsRow");
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log.at(0).kind, QStringLiteral("question"));
    QCOMPARE(f.messages.log.at(0).text, f.state.Text(663));
    QVERIFY(f.messages.log.at(0).byDefault == kv::IMessageService::Default::No);
    for (int r = 1; r <= 512; ++r)
        QCOMPARE(f.row(r), numberedRow(r));

    f.messages.log.clear();
    // This time Yes is queued, so the insert goes through.
    f.messages.answers = {true};
    f.click("Btn_InsRow");
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.row(1), SnmpRequest()); // Enable included: the new row is disabled
    for (int r = 2; r <= 512; ++r)
        QCOMPARE(f.row(r), numberedRow(r - 1)); // the former row 512 is gone
    // The empty row would end the table: OK refuses instead of dropping the
    // rest, and says so.
    f.messages.log.clear();
    f.click("Btn_OK");
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Error row 1!! The row is empty, but rows after it are filled: the table ends at "
                                        "its first row without an IP Address, so those rows would not be saved. Delete "
                                        "this row or fill it in.")});

    // Row 512 is now empty but for its check boxes: it falls off unasked.
    f.messages.log.clear();
    // Every field of row 512 (now numberedRow(511)) is set to its ResetRow value, which counts as
    // empty.
    for (int c = 1; c <= kv::SnmpFieldCount; ++c)
        f.model->setData(f.model->index(511, c), SnmpRequest::ResetRow().field(c), Qt::EditRole);
    // After the first insert, row 3 holds numberedRow(2); inserting here pushes it to row 4.
    f.setCurrent(3, kv::ColOid);
    f.click("Btn_InsRow");
    QVERIFY(f.messages.log.isEmpty());
    QCOMPARE(f.row(3), SnmpRequest());
    QCOMPARE(f.row(4), numberedRow(2));
}

void TestSnmpDialog::copyAndPaste()
{
    DialogFixture f;
    QVERIFY(f.open(3));
    f.setCurrent(2, kv::ColMode);
    // The copy button fills state.RowCopyBuffer, and Do_Copy_SNMP then reports that a valid copy
    // exists.
    f.click("Btn_CopyRow");
    QVERIFY(f.dialog.Do_Copy_SNMP());
    // The buffer holds one entry per field.
    QCOMPARE(f.state.RowCopyBuffer.size(), 16);
    // Entry 8 is field 9, On_Command, which is "N" because row 2 is even.
    QCOMPARE(f.state.RowCopyBuffer.at(8), QStringLiteral("N")); // the hidden column travels too

    // Row 7 is still a ResetRow, so the paste goes in without a question.
    f.setCurrent(7, kv::ColMode);
    f.click("Btn_PasteRow");
    QVERIFY(f.messages.log.isEmpty());
    QCOMPARE(f.row(7), numberedRow(2));

    // Now used: the question comes, No keeps the row.
    f.model->setData(f.model->index(6, kv::ColMnemonic), QStringLiteral("mine"));
    f.messages.answers = {false};
    f.click("Btn_PasteRow");
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Row Already used. Do you want to overwrite the values?")});
    QCOMPARE(f.row(7).Mnemonic, QStringLiteral("mine"));
    f.messages.answers = {true};
    f.click("Btn_PasteRow");
    QCOMPARE(f.row(7), numberedRow(2));

    // Only check boxes set: the row counts as free.
    f.messages.log.clear();
    // All five check-box columns of row 8 (model row 7) are set to Y.
    for (int c : {int(kv::ColEnable), int(kv::ColOnChange), int(kv::ColOnCommand), int(kv::ColOnTimer), int(kv::ColCancel)})
        f.model->setData(f.model->index(7, c), QStringLiteral("Y"));
    f.setCurrent(8, kv::ColEnable);
    f.click("Btn_PasteRow");
    QVERIFY(f.messages.log.isEmpty());
    QCOMPARE(f.row(8), numberedRow(2));
}

void TestSnmpDialog::pasteRefused()
{
    DialogFixture f;
    QVERIFY(f.open(3));
    f.setCurrent(1, kv::ColOid);
    f.click("Btn_CopyRow");
    QVERIFY(f.dialog.FormShow()); // a new showing: the earlier copy does not count
    // The FormShow above reset the copy state, so no valid copy remains.
    QVERIFY(!f.dialog.Do_Copy_SNMP());
    f.setCurrent(5, kv::ColOid);
    f.click("Btn_PasteRow");
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log.at(0).kind, QStringLiteral("error"));
    QCOMPARE(f.messages.log.at(0).text, QStringLiteral("Error!!! Copy a valid row before Paste it"));
    // The refused paste leaves row 5 untouched.
    QCOMPARE(f.row(5), SnmpRequest::ResetRow());

    f.click("Btn_CopyRow");
    f.state.RowCopyBuffer.removeLast(); // not a row of this table
    f.messages.log.clear();
    f.click("Btn_PasteRow");
    // A buffer one entry short is rejected with its own message, and row 5 still stays untouched.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it")});
    QCOMPARE(f.row(5), SnmpRequest::ResetRow());
}

void TestSnmpDialog::enterJump_data()
{
    QTest::addColumn<bool>("jump");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    // Rows are 1-based and columns are model columns.
    QTest::newRow("next column") << true << int(Qt::Key_Return) << 3 << 2 << 3 << 3;
    QTest::newRow("keypad Enter") << true << int(Qt::Key_Enter) << 3 << 2 << 3 << 3;
    // From column 8, Enter passes over hidden column 9, On_Command, to column 10.
    QTest::newRow("skips the hidden column") << true << int(Qt::Key_Return) << 4 << 8 << 4 << 10;
    // Past the last field, column 16, Enter goes to column 1 of the next row; column 0 is the
    // hidden row-number column.
    QTest::newRow("end of row") << true << int(Qt::Key_Return) << 4 << 16 << 5 << 1;
    // From the last row, Enter wraps to row 1.
    QTest::newRow("end of table") << true << int(Qt::Key_Return) << 512 << 16 << 1 << 1;
    QTest::newRow("setting clear") << false << int(Qt::Key_Return) << 4 << 8 << 4 << 8;
}

void TestSnmpDialog::enterJump()
{
    QFETCH(bool, jump);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    DialogFixture f;
    // The setting is read while the dialog works, so it is set before the table is opened.
    f.state.Settings.EnableJumpFieldTables = jump;
    QVERIFY(f.open(2));
    f.setCurrent(row, column);
    // The key goes to the grid itself, with no editor open.
    QTest::keyClick(f.grid, Qt::Key(key));
    QCOMPARE(f.grid->currentIndex().row() + 1, toRow);
    QCOMPARE(f.grid->currentIndex().column(), toColumn);
    // Returns false for keys the handler does not consume.
    QVERIFY(!f.dialog.ACG_SNMPKeyPress(Qt::Key_A)); // other keys pass through
}

void TestSnmpDialog::enterEndsEditAndJumps()
{
    DialogFixture f;
    f.state.Settings.EnableJumpFieldTables = true;
    QVERIFY(f.open(2));
    f.dialog.show();
    // An editor can only be opened and typed into once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    f.setCurrent(2, kv::ColOid);
    f.grid->edit(f.grid->currentIndex());
    // The OID cell is edited with a plain line editor inside the viewport.
    auto* editor = f.grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("1.3.6"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY is used because the editor's close and the move can be queued; ColType follows ColOid.
    QTRY_COMPARE(f.grid->currentIndex().column(), int(kv::ColType));
    QCOMPARE(f.grid->currentIndex().row(), 1);
    // The typed text is committed before the focus leaves the cell.
    QCOMPARE(f.row(2).OID, QStringLiteral("1.3.6"));
}

void TestSnmpDialog::typingIntoCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("open");  // an editor is open before the first key
    QTest::addColumn<bool>("jump");  // Enter jumps to the next column
    QTest::addColumn<QString>("keys"); // \n is Enter, \b is Backspace
    QTest::addColumn<QString>("text"); // the cell afterwards
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    const int ip = kv::ColIpAddress, pos = kv::ColPosition;
    // In the "selected" rows no editor is open, so the first typed key must start the edit.
    QTest::newRow("address, open") << ip << true << true << "10.1.1.1\n" << "10.1.1.1" << 2 << int(kv::ColVersion);
    QTest::newRow("address, selected") << ip << false << true << "10.1.1.1\n" << "10.1.1.1" << 2
                                       << int(kv::ColVersion);
    QTest::newRow("address, no jump") << ip << true << false << "10.1.1.1\n" << "10.1.1.1" << 2 << ip;
    QTest::newRow("last column wraps once") << int(kv::ColMnemonic) << true << true << "pump\n" << "pump" << 3
                                            << int(kv::ColEnable);
    QTest::newRow("position, open") << pos << true << true << "12\n" << "12" << 2 << int(kv::ColNumberBytes);
    QTest::newRow("position, selected") << pos << false << true << "12\n" << "12" << 2 << int(kv::ColNumberBytes);
    QTest::newRow("position, three digits") << pos << false << true << "120\n" << "120" << 2
                                            << int(kv::ColNumberBytes);
    // Typing 125 and then Backspace leaves 12.
    QTest::newRow("position, backspace") << pos << false << true << "125\b\n" << "12" << 2
                                         << int(kv::ColNumberBytes);
    // 99999 is not among the offered positions, so the cell keeps row 2's field 12, "c12r2", yet
    // Enter still moves on.
    QTest::newRow("position not offered keeps the cell") << pos << false << true << "99999\n" << "c12r2" << 2
                                                         << int(kv::ColNumberBytes);
    QTest::newRow("version") << int(kv::ColVersion) << false << true << "2\n" << "2" << 2 << int(kv::ColCommunity);
    // The single letter "i" picks the list entry "Int".
    QTest::newRow("type by its first letter") << int(kv::ColType) << false << true << "i\n" << "Int" << 2
                                              << int(kv::ColMode);
    QTest::newRow("conversion, whole text") << int(kv::ColConvertFrom) << false << true << "float * 10\n"
                                            << "Float * 10" << 2 << int(kv::ColCancel);
    // "float" picks "Float" rather than the longer "Float * 10".
    QTest::newRow("conversion, exact before longer") << int(kv::ColConvertFrom) << false << true << "float\n"
                                                     << "Float" << 2 << int(kv::ColCancel);
    QTest::newRow("community is free text") << int(kv::ColCommunity) << false << true << "M\n" << "M" << 2
                                            << int(kv::ColOid);
    // Seventeen characters are typed and only the first 15 are kept.
    QTest::newRow("community takes 15 characters") << int(kv::ColCommunity) << false << true
                                                   << "abcdefghijklmnopq\n" << "abcdefghijklmno" << 2
                                                   << int(kv::ColOid);
}

void TestSnmpDialog::typingIntoCells()
{
    QFETCH(int, column);
    QFETCH(bool, open);
    QFETCH(bool, jump);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    DialogFixture f;
    f.state.Settings.EnableJumpFieldTables = jump;
    QVERIFY(f.open(2));
    f.dialog.show();
    f.dialog.activateWindow();
    // Keys go to QApplication::focusWidget, which needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    f.setCurrent(2, column);
    if (open)
        f.grid->edit(f.grid->currentIndex());
    // Gives a just-opened editor time to take the focus.
    QTest::qWait(20);
    for (QChar c : keys) {
        // The target is looked up again for each key, because the first key may open an editor
        // that takes the focus.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        if (c == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClick(target, c.toLatin1());
        // Lets each key's queued effects run before the next key is sent.
        QCoreApplication::processEvents();
    }
    // Waits for the editor's queued close and deferred delete to finish.
    QTest::qWait(50); // queued closes and deferred deletes run out
    QCOMPARE(f.model->data(f.model->index(1, column), Qt::EditRole).toString(), text);
    QCOMPARE(f.grid->currentIndex().row() + 1, toRow);
    QCOMPARE(f.grid->currentIndex().column(), toColumn);
}

// F4 or Alt+Down on a list cell opens its list (the cell not yet being
// edited), the cell's value highlighted; Down moves from it, or from an
// empty cell to the first entry; Enter takes it.
void TestSnmpDialog::listCellKeys_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("altDown"); // else F4
    QTest::addColumn<QString>("after");
    QTest::newRow("Version, empty, F4") << int(kv::ColVersion) << QString() << false << QStringLiteral("1");
    QTest::newRow("Mode, empty, Alt+Down") << int(kv::ColMode) << QString() << true << QStringLiteral("Get");
    QTest::newRow("Type, empty, F4") << int(kv::ColType) << QString() << false << QStringLiteral("String");
    QTest::newRow("Conversion, empty, Alt+Down") << int(kv::ColConvertFrom) << QString() << true << QStringLiteral("None");
    QTest::newRow("Version 2, F4") << int(kv::ColVersion) << QStringLiteral("2") << false << QStringLiteral("3");
    QTest::newRow("Mode Get, Alt+Down") << int(kv::ColMode) << QStringLiteral("Get") << true << QStringLiteral("Set");
}

void TestSnmpDialog::listCellKeys()
{
    QFETCH(int, column);
    QFETCH(QString, before);
    QFETCH(bool, altDown);
    QFETCH(QString, after);
    DialogFixture f;
    QVERIFY(f.open(2));
    // The starting value is put into row 1 before the dialog shows.
    f.model->setData(f.model->index(0, column), before);
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    f.setCurrent(1, column);
    // Focus goes to the grid so the key reaches the grid, not an editor.
    f.grid->setFocus();
    if (altDown)
        QTest::keyClick(f.grid, Qt::Key_Down, Qt::AltModifier);
    else
        QTest::keyClick(f.grid, Qt::Key_F4);
    QTest::qWait(20);
    QCOMPARE(f.grid->currentIndex().row(), 0);
    QComboBox* combo = nullptr;
    // Earlier editors may still exist, so the visible combo named PickListEditor is the one taken.
    for (QComboBox* c : f.grid->findChildren<QComboBox*>(QStringLiteral("PickListEditor"))) {
        if (c->isVisible())
            combo = c;
    }
    QVERIFY(combo);
    QVERIFY(combo->view()->isVisible());
    if (before.isEmpty()) {
        // An empty cell opens the list with nothing selected.
        QVERIFY(!combo->view()->selectionModel()->hasSelection());
    } else {
        // A filled cell opens the list with its own value current and highlighted.
        QCOMPARE(combo->view()->currentIndex().data().toString(), before);
        QVERIFY(combo->view()->selectionModel()->isSelected(combo->view()->currentIndex()));
    }
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTest::qWait(50);
    // For example, Version "2" plus Down gives "3", and an empty Version plus Down gives the first
    // entry, "1".
    QCOMPARE(f.row(1).field(column), after);
}

void TestSnmpDialog::longOidShowsWhole()
{
    DialogFixture f;
    QVERIFY(f.open(2));
    const QString oid = QStringLiteral("1.3.6.1.4.1.99999.12.34.56.78.90.12.34.5");
    // 40 characters, enough to need more than a narrow column.
    QCOMPARE(oid.size(), 40);
    const QModelIndex cell = f.model->index(0, kv::ColOid);
    f.model->setData(cell, oid);
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    QStyleOptionViewItem option;
    option.initFrom(f.grid);
    option.font = f.grid->font();
    option.features = QStyleOptionViewItem::HasDisplay;
    // This is the width the OID delegate asks for in the grid's font.
    const int needed = f.grid->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
    QVERIFY2(f.grid->columnWidth(kv::ColOid) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(f.grid->columnWidth(kv::ColOid)).arg(needed)));
    // A width the user sets stays when the dialog shows again.
    f.grid->setColumnWidth(kv::ColOid, 77);
    f.dialog.hide();
    // The user's width of 77 survives a reload.
    QVERIFY(f.dialog.FormShow());
    QCOMPARE(f.grid->columnWidth(kv::ColOid), 77);
}

void TestSnmpDialog::headerAutoSize_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("where"); // "section", "border" of the header, or a data "cell"
    QTest::addColumn<bool>("resized");
    QTest::newRow("header, enabled") << true << "section" << true;
    QTest::newRow("header border, enabled") << true << "border" << true;
    QTest::newRow("header, setting clear") << false << "section" << false;
    QTest::newRow("header border, setting clear") << false << "border" << false;
    QTest::newRow("data cell") << true << "cell" << false;
}

void TestSnmpDialog::headerAutoSize()
{
    QFETCH(bool, enabled);
    QFETCH(QString, where);
    QFETCH(bool, resized);
    DialogFixture f;
    f.state.Settings.DoubleClickAutoSize = enabled;
    QVERIFY(f.open(2));
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    // The text is wider than the column, so an autosize would widen it.
    f.model->setData(f.model->index(0, kv::ColMnemonic), QStringLiteral("a description far wider than the column"));
    const int before = f.grid->columnWidth(kv::ColMnemonic);
    QHeaderView* header = f.grid->horizontalHeader();
    const int left = header->sectionViewportPosition(kv::ColMnemonic);
    if (where == QLatin1String("cell")) {
        // Calls the cell double-click handler directly instead of clicking the data area.
        f.dialog.ACG_SNMPDblClickCell(1, kv::ColMnemonic);
    } else {
        // For "border" the click hits the section's last pixel (left + width - 1); for "section"
        // it hits its middle.
        const int x = where == QLatin1String("border") ? left + before - 1 : left + before / 2;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The column grows only for a header double-click while DoubleClickAutoSize is set.
    QCOMPARE(f.grid->columnWidth(kv::ColMnemonic) > before, resized);
}

void TestSnmpDialog::checkBoxCells()
{
    DialogFixture f;
    QVERIFY(f.open(2));
    f.model->setData(f.model->index(0, kv::ColCancel), QStringLiteral("x"));
    // An unknown value shows as unchecked and has no display text.
    QCOMPARE(f.model->index(0, kv::ColCancel).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(f.model->index(0, kv::ColCancel).data(Qt::DisplayRole), QVariant());
    QCOMPARE(f.row(1).Cancel, QStringLiteral("x")); // kept until toggled

    f.setCurrent(1, kv::ColCancel);
    // From unchecked, Space writes "Y"; pressed again, it writes "N".
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCOMPARE(f.row(1).Cancel, QStringLiteral("Y"));
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCOMPARE(f.row(1).Cancel, QStringLiteral("N"));

    // A cell shows what the compile takes from it: a hand-edited " y " Enable
    // and a "y" flag are set on the device, so they show ticked; a flag with
    // a blank around it is not taken, so it shows clear.
    const auto shown = [&](int column, const char* text) {
        f.model->setData(f.model->index(0, column), QString::fromLatin1(text));
        return f.model->index(0, column).data(Qt::CheckStateRole).toInt();
    };
    QCOMPARE(shown(kv::ColEnable, " y "), int(Qt::Checked));
    QCOMPARE(shown(kv::ColEnable, "n"), int(Qt::Unchecked));
    QCOMPARE(shown(kv::ColOnTimer, "y"), int(Qt::Checked));
    QCOMPARE(shown(kv::ColOnTimer, " Y"), int(Qt::Unchecked));
    QCOMPARE(shown(kv::ColCancel, "y"), int(Qt::Checked));
    // Toggled, it is written as the grid always writes it.
    f.setCurrent(1, kv::ColCancel);
    QTest::keyClick(f.grid, Qt::Key_Space);
    // "y" showed as checked, so Space clears it and writes "N".
    QCOMPARE(f.row(1).Cancel, QStringLiteral("N"));
}

void TestSnmpDialog::pickListKeepsFileValue()
{
    DialogFixture f;
    // With PROFINET_NB_OUT at 32, the Position list has 32 entries, "0" through "31".
    writeFile(f.state.ParGenPath, "<Par_Gen><PROFINET_NB_IN>16</PROFINET_NB_IN><PROFINET_NB_OUT>32</PROFINET_NB_OUT></Par_Gen>");
    QVERIFY(f.open(2));
    f.model->setData(f.model->index(0, kv::ColPosition), QStringLiteral("9999"));
    f.model->setData(f.model->index(1, kv::ColPosition), QStringLiteral("7"));

    QAbstractItemDelegate* delegate = f.grid->itemDelegateForColumn(kv::ColPosition);
    QStyleOptionViewItem option;
    const QModelIndex first = f.model->index(0, kv::ColPosition);
    const QModelIndex second = f.model->index(1, kv::ColPosition);
    // Editors are made straight from the delegate, and the unique_ptrs own them.
    std::unique_ptr<QWidget> e1(delegate->createEditor(f.grid->viewport(), option, first));
    std::unique_ptr<QWidget> e2(delegate->createEditor(f.grid->viewport(), option, second));
    auto* c1 = qobject_cast<QComboBox*>(e1.get());
    auto* c2 = qobject_cast<QComboBox*>(e2.get());
    QVERIFY(c1 && c2);
    // Both editors share one item model instead of each building its own.
    QCOMPARE(c1->model(), c2->model()); // one list for every row
    QCOMPARE(c1->count(), 32);
    QCOMPARE(c1->itemText(31), QStringLiteral("31"));

    delegate->setEditorData(c1, first);
    // 9999 is not in the list, so nothing is current and the placeholder shows the value.
    QCOMPARE(c1->currentIndex(), -1);
    QCOMPARE(c1->placeholderText(), QStringLiteral("9999"));
    // Committing without a choice keeps the file's value, 9999.
    delegate->setModelData(c1, f.model, first);
    QCOMPARE(f.row(1).Position, QStringLiteral("9999"));
    // Choosing index 5 writes its text, "5".
    c1->setCurrentIndex(5);
    delegate->setModelData(c1, f.model, first);
    QCOMPARE(f.row(1).Position, QStringLiteral("5"));

    // Row 2's "7" is in the list, so it becomes the current entry.
    delegate->setEditorData(c2, second);
    QCOMPARE(c2->currentText(), QStringLiteral("7"));

    // The community list takes typed text as well.
    QAbstractItemDelegate* community = f.grid->itemDelegateForColumn(kv::ColCommunity);
    const QModelIndex cell = f.model->index(0, kv::ColCommunity);
    std::unique_ptr<QWidget> e3(community->createEditor(f.grid->viewport(), option, cell));
    auto* c3 = qobject_cast<QComboBox*>(e3.get());
    QVERIFY(c3 && c3->isEditable());
    // Two entries are offered.
    QCOMPARE(c3->count(), 2);
    community->setEditorData(c3, cell);
    // "c4r1" is field 4 of row 1, shown as typed text.
    QCOMPARE(c3->currentText(), QStringLiteral("c4r1"));
    c3->setEditText(QStringLiteral("private"));
    community->setModelData(c3, f.model, cell);
    QCOMPARE(f.row(1).Community_String, QStringLiteral("private"));
}

// A value the table's check admits but the device cannot hold is marked in
// its cell, with the limit in the hint, in every row the compile takes.
void TestSnmpDialog::limitMarks()
{
    DialogFixture f;
    const QString community16 = QStringLiteral("0123456789abcdef");
    // Rows: 1 has 300 bytes; 2 has a 16-character community; 3 has a 15-character community and
    // non-numeric bytes; 4 is disabled with 300 bytes; 5 has a community with a character outside
    // Latin-1; 6 has one with a Latin-1 character.
    writeFile(f.state.SnmpManagerPath,
              "<SNMP_Agent_Access><row IP_Address=\"10.0.0.1\" Number_Bytes=\"300\"/>"
              "<row IP_Address=\"10.0.0.2\" Community_String=\"" + community16.toLatin1() + "\" Number_Bytes=\"255\"/>"
              "<row IP_Address=\"10.0.0.3\" Community_String=\"0123456789abcde\" Number_Bytes=\"many\"/>"
              "<row Enable=\"N\" IP_Address=\"10.0.0.4\" Number_Bytes=\"300\"/>"
              "<row IP_Address=\"10.0.0.5\" Community_String=\"pub\xE2\x82\xAC\"/>"
              "<row IP_Address=\"10.0.0.6\" Community_String=\"gr\xC3\xBCn\"/></SNMP_Agent_Access>");
    QVERIFY(f.dialog.FormShow());
    // Gives whether the cell carries a decoration icon, together with its tooltip.
    const auto mark = [&f](int row, int column) {
        const QModelIndex i = f.model->index(row - 1, column);
        return std::make_pair(!i.data(Qt::DecorationRole).value<QIcon>().isNull(), i.data(Qt::ToolTipRole).toString());
    };
    const QString bytesHint = f.state.Text(1184);
    const QString communityHint = f.state.Text(1183);
    // The tooltip is the value, a newline, then the limit hint.
    QCOMPARE(mark(1, kv::ColNumberBytes), std::make_pair(true, QStringLiteral("300\n") + bytesHint));
    // A missing Community loads as the compile reads it.
    QCOMPARE(mark(1, kv::ColCommunity), std::make_pair(false, QStringLiteral("marble")));
    // Sixteen characters are marked, while row 3's fifteen are not.
    QCOMPARE(mark(2, kv::ColCommunity), std::make_pair(true, community16 + QLatin1Char('\n') + communityHint));
    QCOMPARE(mark(2, kv::ColNumberBytes), std::make_pair(false, QStringLiteral("255")));
    QCOMPARE(mark(3, kv::ColCommunity).first, false);
    QCOMPARE(mark(3, kv::ColNumberBytes).first, false); // no number: the check's to report
    QCOMPARE(mark(4, kv::ColNumberBytes).first, false); // not compiled
    // A character the device would get as another byte; a Latin-1 one it keeps.
    QCOMPARE(mark(5, kv::ColCommunity),
             std::make_pair(true, QStringLiteral("pub\u20AC\n") + f.state.Text(1241)));
    QCOMPARE(mark(6, kv::ColCommunity), std::make_pair(false, QStringLiteral("gr\u00FCn")));

    // Ticking Enable marks the row; mending the value takes the mark off.
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    // Records every dataChanged signal from the toggle on.
    QSignalSpy changed(f.model, &QAbstractItemModel::dataChanged);
    f.setCurrent(4, kv::ColEnable);
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(f.row(4).Enable, QStringLiteral("Y"));
    QCOMPARE(mark(4, kv::ColNumberBytes), std::make_pair(true, QStringLiteral("300\n") + bytesHint));
    // Some dataChanged range must cover row 4's Number_Bytes cell, so the view repaints a mark in
    // a column other than the toggled one.
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [&f](const QList<QVariant>& args) {
        return QItemSelectionRange(args[0].toModelIndex(), args[1].toModelIndex())
            .contains(f.model->index(3, kv::ColNumberBytes));
    }));
    // 30 is within the limit, so row 1 loses its mark.
    f.model->setData(f.model->index(0, kv::ColNumberBytes), QStringLiteral("30"));
    QCOMPARE(mark(1, kv::ColNumberBytes).first, false);
}

void TestSnmpDialog::okChecksAndWrites()
{
    DialogFixture f;
    QVERIFY(f.open(3));
    const QByteArray original = readAll(f.state.SnmpManagerPath);
    // Enabling row 2 makes OK check its placeholder contents, and the first complaint is about the
    // OID.
    f.model->setData(f.model->index(1, kv::ColEnable), QStringLiteral("Y"));
    f.click("Btn_OK");
    QCOMPARE(f.messages.texts(),
             QStringList{QStringLiteral("Error row 2!! OID string can contains only number and \".\"")});
    // A refused OK leaves the file byte for byte as it was and the dialog rejected.
    QCOMPARE(readAll(f.state.SnmpManagerPath), original);
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));

    f.messages.log.clear();
    f.model->setData(f.model->index(1, kv::ColEnable), QStringLiteral("N"));
    f.model->setData(f.model->index(1, kv::ColMnemonic), QStringLiteral("edited"));
    f.click("Btn_OK");
    QVERIFY(f.messages.log.isEmpty());
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    kv::SnmpTable written;
    // The written file is read back with an empty first argument.
    QVERIFY(kv::LoadSnmpRequests(QString(), f.state.SnmpManagerPath, written).ok());
    QCOMPARE(written.rows[0], numberedRow(1));
    QCOMPARE(written.rows[1].Mnemonic, QStringLiteral("edited"));
    QCOMPARE(written.rows[2], numberedRow(3));
    // Rows never filled come back as ResetRow.
    QCOMPARE(written.rows[3], SnmpRequest::ResetRow());

    // A file that cannot be written: the reason is shown and the dialog stays.
    f.dialog.setResult(QDialog::Rejected);
    f.messages.log.clear();
    // The directory does not exist, so the write fails.
    f.state.SnmpManagerPath = f.dir.filePath(QStringLiteral("missing/SNMP_Manager.xml"));
    f.click("Btn_OK");
    QCOMPARE(f.messages.log.size(), 1);
    QVERIFY(f.messages.log.at(0).text.contains(QStringLiteral("SNMP_Manager.xml")));
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
}

void TestSnmpDialog::surplusRowsWarnOnOpening()
{
    DialogFixture f;
    writeFile(f.state.SnmpManagerPath, tableFile(515));
    // exec blocks, so a timer rejects the dialog after 200 ms.
    QTimer::singleShot(200, &f.dialog, &QDialog::reject);
    QCOMPARE(f.dialog.exec(), int(QDialog::Rejected));
    // Exactly one warning is logged while the dialog opens.
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log.at(0).kind, QStringLiteral("warning"));
    QCOMPARE(f.messages.log.at(0).text,
             QStringLiteral("Warning! The file holds more than 512 rows: the rows after row 512 were not loaded and "
                            "are lost if you save."));
    // Rows up to 512 still load normally.
    QCOMPARE(f.row(512), numberedRow(512));
}

void TestSnmpDialog::unreadableDocumentDoesNotOpen_data()
{
    QTest::addColumn<QString>("broken");
    QTest::newRow("SNMP_Manager.xml") << "SNMP_Manager.xml";
    QTest::newRow("ParGen.xml") << "ParGen.xml";
}

void TestSnmpDialog::unreadableDocumentDoesNotOpen()
{
    QFETCH(QString, broken);
    DialogFixture f;
    // The first showing succeeds and leaves an edit in the model.
    QVERIFY(f.open(3));
    f.model->setData(f.model->index(0, kv::ColMnemonic), QStringLiteral("from the last showing"));
    const QString path = f.state.ActiveProjectDir + QLatin1Char('/') + broken;
    // The root element is never closed, so the file fails to parse; it overwrites whichever
    // document this data row names in the project folder.
    writeFile(path, "<Par_Gen><PROFINET_NB_IN>16</PROFINET_NB_IN>");
    const QByteArray parGen = readAll(f.state.ParGenPath);
    const QByteArray snmp = readAll(f.state.SnmpManagerPath);

    bool shown = false;
    // The zero-delay timer fires on the first turn of an event loop; if exec returns without
    // showing, the processEvents below still runs it, and shown then stays false.
    QTimer::singleShot(0, &f.dialog, [&] {
        shown = f.dialog.isVisible();
        f.dialog.reject();
    });
    QCOMPARE(f.dialog.exec(), int(QDialog::Rejected));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(f.messages.log.size(), 1);
    QCOMPARE(f.messages.log.at(0).kind, QStringLiteral("error"));
    const QString message = f.messages.log.at(0).text;
    // The message starts with the native path followed by ": ".
    QVERIFY2(message.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(" at line 1, column ")), qPrintable(message));
    // Neither file is rewritten, and the model keeps the previous showing's edit.
    QCOMPARE(readAll(f.state.ParGenPath), parGen);
    QCOMPARE(readAll(f.state.SnmpManagerPath), snmp);
    QCOMPARE(f.row(1).Mnemonic, QStringLiteral("from the last showing"));
}

QTEST_MAIN(TestSnmpDialog)
#include "test_snmp_dialog.moc"

/*
 * Shows where the request rows put their data in the Out and In byte areas, as two strips of byte
 * cells in a scroll area, with a list of findings beneath and an export of the tag list as CSV.
 * TFDataMap reads the two area sizes from ParGen.xml once and listens to every change signal of
 * the table model. A zero-delay single-shot timer folds a burst of those signals into one
 * recompute, which builds the map rows, computes the placements and findings, hands them to
 * DataMapStrips::setMap and refills the findings list. setMap derives per-byte counts and the
 * index of the placement shown on each byte, and painting reads only those. A click or a key
 * chooses a placement and emits rowChosen, which the window passes to the showRow callback its
 * opener gave.
 */
#include "requests/UDataMap.h"

#include "common/AtomicFile.h"
#include "common/UStyle.h"
#include "common/XmlUtil.h"
#include "requests/SnmpTableModel.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Numbers of the texts m_state.Text looks up; the ones given .arg() below carry placeholders
// filled in the order of the calls.
enum : int {
    TxtCsvFilter = 1127,
    TxtClose = 1152,
    TxtFileExists = 1103,
    TxtCaption = 1246,
    TxtDescription = 1247,
    TxtLegendOut = 1248,
    TxtLegendIn = 1249,
    TxtLegendMarks = 1250,
    TxtHeadingOut = 1251,
    TxtHeadingIn = 1252,
    TxtOverlap = 1253,
    TxtOutside = 1254,
    TxtOverlapByte = 333,
    TxtOutsideByte = 334,
    TxtTagListWritten = 337,
    TxtRefused = 1255,
    TxtNoFindings = 1256,
    TxtMoreFindings = 1257,
    TxtExport = 1258,
    HintExport = 1259,
    TxtExportCaption = 1260,
    TxtByte = 1261,
    TxtPastEnd = 1262,
};

// Geometry of the strips, in pixels.
constexpr int kMargin = 8;
// Holds the offset of each line's first byte, right-aligned.
constexpr int kOffsetWidth = 52; // the offsets column
constexpr int kCellWidth = 24;
constexpr int kLineHeight = 20;
constexpr int kHeadingHeight = 26;
constexpr int kStripGap = 14;

// No row reaches past byte 65,535 + 255: nothing beyond is worth drawing,
// whatever size ParGen.xml names.
constexpr int kMaxDrawn = 65536 + 256;

// The findings list stops here (512 Get rows on the same bytes make 130,816
// pairs); the rest are counted.
constexpr int kMaxFindingsListed = 500;

// Hatches and frames the bytes several Get rows share, and frames bytes past the area's end.
const QColor kOverlapColour(200, 30, 30);
// Fills cells at or past the area's size, in the grid and inside ranges.
const QColor kPastEndColour(222, 222, 222);

// Hue steps of 137 degrees: row 1 gets 137, row 2 gets 274, row 3 gets 51 (411 mod 360); the low
// saturation keeps black labels readable.
QColor rowColour(int row)
{
    // Neighbouring rows get hues far apart.
    return QColor::fromHsv((row * 137) % 360, 70, 245);
}

// Row 7 with mnemonic "X" gives "7 X"; with no mnemonic, "7".
QString rangeLabel(int row, const QString& mnemonic)
{
    return mnemonic.isEmpty() ? QString::number(row) : QString::number(row) + QLatin1Char(' ') + mnemonic;
}

} // namespace

// --- the strips ----------------------------------------------------------

DataMapStrips::DataMapStrips(kv::AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    // Strong focus lets the arrow keys and Enter reach keyPressEvent.
    setObjectName(QStringLiteral("PB_DataMap"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole rectangle with the base colour first, so Qt need not clear the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Strip 0 is Out and strip 1 is In; layoutStrips stacks them in this order, Out on top.
    m_strips[0].area = kv::DataArea::Out;
    m_strips[1].area = kv::DataArea::In;
}

// The kept choice is a row number, not an index, because indices change with the new map; 0 means
// none and skips the search, and a row with several placements ends on its last one.
void DataMapStrips::setMap(const kv::DataMap& map)
{
    // The range the keyboard was on stays chosen while its row is still placed.
    const int keptRow = m_current >= 0 && m_current < m_map.placements.size() ? m_map.placements.at(m_current).row : 0;
    m_map = map;
    m_current = -1;
    for (int i = 0; i < m_map.placements.size() && keptRow; ++i) {
        if (m_map.placements.at(i).row == keptRow)
            m_current = i;
    }
    for (Strip& s : m_strips) {
        // A negative size from the parameters counts as 0.
        s.size = std::max<qint32>(0, s.area == kv::DataArea::Out ? map.sizes.out : map.sizes.in);
        int reach = 0;
        for (const kv::DataMapPlacement& pl : m_map.placements) {
            if (pl.area == s.area)
                reach = std::max(reach, pl.to);
        }
        // The strip reaches the furthest placement end or the area size, whichever is larger,
        // capped at kMaxDrawn: size 100 with a range ending at 120 draws 120 bytes; size 200,000
        // with no ranges draws 65,792.
        s.drawn = std::min(kMaxDrawn, std::max<int>(reach, int(std::min<qint32>(s.size, kMaxDrawn))));
        // count holds how many placements cover each byte; shown holds the index of the last
        // covering placement in table order, -1 for none.
        s.count.fill(0, s.drawn);
        s.shown.fill(-1, s.drawn);
        for (int i = 0; i < m_map.placements.size(); ++i) {
            const kv::DataMapPlacement& pl = m_map.placements.at(i);
            if (pl.area != s.area)
                continue;
            // Bytes past the drawn end are neither counted nor shown.
            for (int b = pl.from; b < pl.to && b < s.drawn; ++b) {
                ++s.count[b];
                s.shown[b] = qint16(i);
            }
        }
    }
    // Layout comes first because the strip heights depend on the new drawn lengths.
    layoutStrips();
    update();
}

void DataMapStrips::textsChanged()
{
    layoutStrips();
    update();
}

int DataMapStrips::bytesTop(const Strip& s) const
{
    // Byte lines start below the heading.
    return s.top + kHeadingHeight;
}

void DataMapStrips::layoutStrips()
{
    // 32 bytes a line when they fit the width the scroll area gives, else 16.
    const int viewWidth = parentWidget() ? parentWidget()->width() : width();
    // The parent is the scroll area's viewport; 32 bytes need 2*8 + 52 + 32*24 = 836 pixels, so a
    // view 835 wide gets 16 bytes a line.
    m_bytesPerLine = viewWidth >= kMargin * 2 + kOffsetWidth + 32 * kCellWidth ? 32 : 16;
    int y = kMargin;
    for (Strip& s : m_strips) {
        s.top = y;
        // A strip keeps at least one line of height even when it draws no byte.
        y += kHeadingHeight + std::max(1, linesOf(s)) * kLineHeight + kStripGap;
    }
    // A heading is never cut: the strips are at least as wide as their headings.
    int w = kMargin * 2 + kOffsetWidth + 16 * kCellWidth;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (const Strip& s : m_strips)
        w = std::max(w, kMargin * 2 + fm.horizontalAdvance(heading(s)));
    // With a resizable scroll area, this minimum is what makes it scroll once the view is smaller.
    setMinimumSize(w, y);
}

QString DataMapStrips::heading(const Strip& s) const
{
    return m_state.Text(s.area == kv::DataArea::Out ? TxtHeadingOut : TxtHeadingIn).arg(s.size);
}

QRect DataMapStrips::byteRect(kv::DataArea area, int byte) const
{
    const Strip& s = strip(area);
    if (byte < 0 || byte >= s.drawn)
        return QRect();
    return QRect(kMargin + kOffsetWidth + (byte % m_bytesPerLine) * kCellWidth,
                 bytesTop(s) + (byte / m_bytesPerLine) * kLineHeight, kCellWidth, kLineHeight);
}

// The inverse of byteRect: x must fall within the grid, then each strip's band of byte lines is
// tried in turn.
bool DataMapStrips::byteAt(const QPoint& pos, kv::DataArea* area, int* byte) const
{
    const int x = pos.x() - kMargin - kOffsetWidth;
    if (x < 0 || x >= m_bytesPerLine * kCellWidth)
        return false;
    for (const Strip& s : m_strips) {
        const int y = pos.y() - bytesTop(s);
        if (y < 0 || y >= linesOf(s) * kLineHeight)
            continue;
        const int b = (y / kLineHeight) * m_bytesPerLine + x / kCellWidth;
        // A point on a strip's last line past its drawn end hits no byte; no other strip is tried.
        if (b >= s.drawn)
            return false;
        *area = s.area;
        *byte = b;
        return true;
    }
    return false;
}

// Rows come in placement order, which gives the cycling order of mousePressEvent.
QVector<int> DataMapStrips::rowsAt(kv::DataArea area, int byte) const
{
    QVector<int> rows;
    for (const kv::DataMapPlacement& pl : m_map.placements) {
        if (pl.area == area && pl.from <= byte && byte < pl.to)
            rows << pl.row;
    }
    return rows;
}

void DataMapStrips::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid reflows only when the byte count per line changes, and only then is the whole
    // widget repainted.
    const int before = m_bytesPerLine;
    layoutStrips();
    if (before != m_bytesPerLine)
        update();
}

void DataMapStrips::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().base());
    for (const Strip& s : m_strips)
        paintStrip(p, s, event->rect());
}

void DataMapStrips::paintStrip(QPainter& p, const Strip& s, const QRect& clip)
{
    const int lines = linesOf(s);
    const QRect whole(0, s.top, width(), kHeadingHeight + lines * kLineHeight);
    // A strip outside the area being painted costs nothing.
    if (!whole.intersects(clip))
        return;

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(kMargin, s.top, width() - 2 * kMargin, kHeadingHeight - 4), Qt::AlignLeft | Qt::AlignBottom,
               heading(s));
    p.setFont(font());

    // Only the lines the paint event asks for.
    const int top = bytesTop(s);
    const int firstLine = std::max(0, (clip.top() - top) / kLineHeight);
    const int lastLine = std::min(lines - 1, (clip.bottom() - top) / kLineHeight);
    if (firstLine > lastLine)
        return;
    const QColor gridColour(190, 190, 190);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int y = top + line * kLineHeight;
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(QRect(kMargin, y, kOffsetWidth - 6, kLineHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(line * m_bytesPerLine));
        for (int c = 0; c < m_bytesPerLine; ++c) {
            const int b = line * m_bytesPerLine + c;
            if (b >= s.drawn)
                break;
            const QRect r(kMargin + kOffsetWidth + c * kCellWidth, y, kCellWidth, kLineHeight);
            // Drawn bytes can run past the size when a range reaches beyond the area; those cells
            // are greyed.
            if (b >= s.size)
                p.fillRect(r, kPastEndColour);
            p.setPen(gridColour);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    // The ranges: each byte in the colour of the last row on it in table
    // order, each run of one row labelled.  Drawn by runs, so that a table of
    // ranges piled on each other costs no more than one of ranges side by side.
    const int lineFirstByte = firstLine * m_bytesPerLine;
    // Painting stops at the last drawn byte even when the last line is only partly filled.
    const int lineEndByte = std::min((lastLine + 1) * m_bytesPerLine, s.drawn);
    const QFontMetrics fm(font());
    // A run ends at a change of shown placement or at a line's end, so every fill is one rectangle
    // on one line; with 32 a line, a range over bytes 30 to 35 is drawn and labelled as 30..31 and
    // 32..35.
    for (int from = lineFirstByte; from < lineEndByte;) {
        const int index = s.shown.at(from);
        const int lineEnd = (from / m_bytesPerLine + 1) * m_bytesPerLine;
        int to = from + 1;
        while (to < lineEndByte && to < lineEnd && s.shown.at(to) == index)
            ++to;
        if (index >= 0) {
            const kv::DataMapPlacement& pl = m_map.placements.at(index);
            const QRect first = byteRect(s.area, from);
            // Inset so neighbouring runs and the grid lines stay visible.
            const QRect fill = QRect(first.left(), first.top(), (to - from) * kCellWidth, kLineHeight).adjusted(1, 2, -1, -2);
            p.fillRect(fill, rowColour(pl.row));
            // Bytes past the end: grey, framed red.
            if (to > s.size) {
                // Only the part of the run at or past the size is greyed over and framed.
                const int outFrom = std::max(from, int(s.size));
                const QRect out = byteRect(s.area, outFrom);
                const QRect outRect(out.left() + 1, out.top() + 1, (to - outFrom) * kCellWidth - 2, kLineHeight - 2);
                p.fillRect(outRect, kPastEndColour);
                p.setPen(QPen(kOverlapColour, 2));
                p.drawRect(outRect);
            }
            // The label is cut to the run's width; an empty result draws nothing.
            const QString text = fm.elidedText(rangeLabel(pl.row, pl.mnemonic), Qt::ElideRight, fill.width() - 4);
            if (!text.isEmpty()) {
                p.setPen(Qt::black);
                p.drawText(fill.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
        from = to;
    }

    // Bytes several Get rows write, over everything.
    if (s.area == kv::DataArea::Out) {
        // count of 2 or more marks a byte covered by several placements; only the Out strip is
        // hatched.
        for (int b = lineFirstByte; b < std::min(lineEndByte, s.drawn); ++b) {
            if (s.count.at(b) < 2)
                continue;
            const QRect r = byteRect(s.area, b).adjusted(1, 1, -1, -1);
            p.fillRect(r, QBrush(kOverlapColour, Qt::BDiagPattern));
            p.setPen(QPen(kOverlapColour, 1));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    // The range the keyboard is on.
    if (m_current >= 0 && m_current < m_map.placements.size() && m_map.placements.at(m_current).area == s.area) {
        const kv::DataMapPlacement& pl = m_map.placements.at(m_current);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The chosen range is outlined line by line, limited to the painted lines.
        for (int b = std::max(pl.from, lineFirstByte); b < std::min(pl.to, lineEndByte);) {
            const int to = std::min(pl.to, (b / m_bytesPerLine + 1) * m_bytesPerLine);
            const QRect first = byteRect(s.area, b);
            // A byte past the drawn end has no cell, so the outline stops there.
            if (first.isEmpty())
                break;
            p.drawRect(QRect(first.left(), first.top(), (to - b) * kCellWidth, kLineHeight).adjusted(1, 1, -1, -1));
            b = to;
        }
    }
}

bool DataMapStrips::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        kv::DataArea area;
        int byte = 0;
        // Away from any byte the tip is hidden and the event still counts as handled.
        if (!byteAt(help->pos(), &area, &byte)) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QString tip = m_state.Text(TxtByte).arg(byte);
        if (byte >= strip(area).size)
            tip += QLatin1String(" (") + m_state.Text(TxtPastEnd) + QLatin1Char(')');
        for (const kv::DataMapPlacement& pl : m_map.placements) {
            if (pl.area == area && pl.from <= byte && byte < pl.to)
                tip += QLatin1Char('\n') + rangeLabel(pl.row, pl.mnemonic);
        }
        // Passing the cell's rectangle hides the tip once the mouse leaves that byte.
        QToolTip::showText(help->globalPos(), tip, this, byteRect(area, byte));
        return true;
    }
    return QWidget::event(event);
}

void DataMapStrips::mousePressEvent(QMouseEvent* event)
{
    kv::DataArea area;
    int byte = 0;
    // Other buttons and clicks outside the grid go to the base class.
    if (event->button() != Qt::LeftButton || !byteAt(event->position().toPoint(), &area, &byte)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QVector<int> rows = rowsAt(area, byte);
    if (rows.isEmpty())
        return;
    // A byte several rows share: each click takes the next of them.
    int row = rows.constFirst();
    // Rows 3, 7 and 9 on one byte: after 7 the next click takes 9, after 9 it wraps to 3; a last
    // row not among them starts at the first.
    const int at = int(rows.indexOf(m_lastClickRow));
    if (at >= 0)
        row = rows.at((at + 1) % rows.size());
    m_lastClickRow = row;
    // Each placement of the row is made current in turn, so its last placement stays current and
    // in view.
    for (int i = 0; i < m_map.placements.size(); ++i) {
        if (m_map.placements.at(i).row == row)
            setCurrent(i);
    }
    emit rowChosen(row);
}

// Out placements come before In ones, each by start byte; the stable sort keeps table order for
// equal starts.
QVector<int> DataMapStrips::keyOrder() const
{
    QVector<int> order(m_map.placements.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const kv::DataMapPlacement& pa = m_map.placements.at(a);
        const kv::DataMapPlacement& pb = m_map.placements.at(b);
        if (pa.area != pb.area)
            return pa.area == kv::DataArea::Out;
        return pa.from < pb.from;
    });
    return order;
}

void DataMapStrips::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter hands the chosen range's row to the same signal a click emits.
        if (m_current >= 0 && m_current < m_map.placements.size())
            emit rowChosen(m_map.placements.at(m_current).row);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const QVector<int> order = keyOrder();
        // With no placements the keys fall through to the base class.
        if (order.isEmpty())
            break;
        const int at = int(order.indexOf(m_current));
        const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        // Steps stop at either end rather than wrapping; with nothing chosen, Left or Up starts at
        // the last and Right or Down at the first.
        int next = 0;
        if (event->key() == Qt::Key_Home)
            next = 0;
        else if (event->key() == Qt::Key_End)
            next = int(order.size()) - 1;
        else if (at < 0)
            next = back ? int(order.size()) - 1 : 0;
        else
            next = std::clamp(at + (back ? -1 : 1), 0, int(order.size()) - 1);
        setCurrent(order.at(next));
        event->accept();
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// An index out of range clears the choice; a valid one is drawn and scrolled to.
void DataMapStrips::setCurrent(int placement)
{
    m_current = placement;
    update();
    if (placement < 0 || placement >= m_map.placements.size())
        return;
    // Keep it in view inside the scroll area.
    const kv::DataMapPlacement& pl = m_map.placements.at(placement);
    const QRect r = byteRect(pl.area, pl.from);
    // The strips sit in the scroll area's viewport, so the search goes up the parents until the
    // scroll area.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Margins of two cells keep the start byte off the view's edge.
            scroll->ensureVisible(r.center().x(), r.center().y(), kCellWidth * 2, kLineHeight * 2);
            break;
        }
    }
}

// --- the window ----------------------------------------------------------

TFDataMap* TFDataMap::showFor(kv::AppState& state, kv::UiServices& services, QWidget* parent,
                              const kv::SnmpTableModel* table, const std::function<void(int)>& showRow)
{
    // An already shown window of this kind is reused and keeps the table it was made with; only
    // the callback is replaced, so clicks reach the latest opener.
    TFDataMap* w = kv::ShownChildWindow<TFDataMap>(parent);
    if (!w) {
        w = new TFDataMap(state, services, table, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->m_showRow = showRow;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

TFDataMap::TFDataMap(kv::AppState& state, kv::UiServices& services, const kv::SnmpTableModel* table, QWidget* parent)
    : kv::OwnedWindow(parent)
    , m_state(state)
    , m_services(services)
    , m_table(table)
{
    setObjectName(QStringLiteral("TFDataMap"));

    // The call sets L_SW_Desc to the description label it creates.
    QVBoxLayout* outer = kv::CreateTitledLayout(this, kv::SoftwareCode, &L_SW_Desc);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 4, 16, 4);
    body->setSpacing(4);
    // Each legend is a word-wrapped label added to the body in call order.
    const auto legend = [this, body](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        body->addWidget(l);
        return l;
    };
    L_LegendOut = legend("L_LegendOut");
    L_LegendIn = legend("L_LegendIn");
    L_LegendMarks = legend("L_LegendMarks");

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SB_DataMap"));
    m_scroll->setWidgetResizable(true);
    // setWidget moves the strips into the viewport, whose width layoutStrips measures.
    m_strips = new DataMapStrips(state, m_scroll);
    m_scroll->setWidget(m_strips);
    // A chosen row does nothing while no callback is set.
    connect(m_strips, &DataMapStrips::rowChosen, this, [this](int row) {
        if (m_showRow)
            m_showRow(row);
    });
    body->addWidget(m_scroll, 3);

    LB_Findings = new QListWidget(this);
    LB_Findings->setObjectName(QStringLiteral("LB_Findings"));
    // One line a finding: hundreds of wrapped lines would take long to lay out.
    LB_Findings->setUniformItemSizes(true);
    connect(LB_Findings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { LB_FindingsClick(LB_Findings->row(item)); });
    // A double click, or Enter from the keyboard.
    connect(LB_Findings, &QListWidget::activated, this, [this](const QModelIndex& index) { LB_FindingsClick(index.row()); });
    body->addWidget(LB_Findings, 1);
    outer->addLayout(body, 1);

    QWidget* buttons = kv::CreateButtonPanel(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    Btn_Export = new kv::StyledButton(QStringLiteral("Btn_Export"), buttons, kv::Glyph::Document);
    Btn_Export->setMinimumSize(150, 28);
    Btn_Export->setAutoDefault(false);
    connect(Btn_Export, &QPushButton::clicked, this, &TFDataMap::Btn_ExportClick);
    row->addWidget(Btn_Export);
    L_Exported = new QLabel(buttons);
    L_Exported->setObjectName(QStringLiteral("L_Exported"));
    // Plain text so a path is shown as written, never read as markup.
    L_Exported->setTextFormat(Qt::PlainText);
    L_Exported->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(L_Exported, 1);
    Btn_Close = new kv::StyledButton(QStringLiteral("Btn_Close"), buttons, kv::Glyph::Close);
    Btn_Close->setMinimumSize(110, 28);
    Btn_Close->setAutoDefault(false);
    connect(Btn_Close, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(Btn_Close);
    outer->addWidget(buttons);

    // The sizes of the areas are read once: the communication parameters'
    // dialog, the only place that changes them, is modal, so it cannot be
    // open beside this window and the request dialog.
    pugi::xml_document parGen;
    // When the file cannot be loaded, m_sizes keeps the values it was constructed with.
    const kv::XmlLoad load = kv::LoadXmlFile(m_state.ParGenPath, parGen, kv::SmallXmlLimit);
    if (load.ok())
        m_sizes = kv::ReadAreaSizes(kv::RootElement(parGen));

    // Every change of the table, however it is made (typing, paste, import,
    // undo), reaches the model's views through these signals; a burst of them
    // (a row deleted cell by cell) is read once.
    m_recompute = new QTimer(this);
    // start(0) in scheduleRecompute runs recompute once control returns to the event loop.
    m_recompute->setSingleShot(true);
    connect(m_recompute, &QTimer::timeout, this, &TFDataMap::recompute);
    if (table) {
        connect(table, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // Marks and hints of cells are not their content.
                    if (roles.isEmpty() || roles.contains(Qt::EditRole) || roles.contains(Qt::DisplayRole)
                        || roles.contains(Qt::CheckStateRole))
                        scheduleRecompute();
                });
        connect(table, &QAbstractItemModel::rowsInserted, this, &TFDataMap::scheduleRecompute);
        connect(table, &QAbstractItemModel::rowsRemoved, this, &TFDataMap::scheduleRecompute);
        connect(table, &QAbstractItemModel::rowsMoved, this, &TFDataMap::scheduleRecompute);
        connect(table, &QAbstractItemModel::modelReset, this, &TFDataMap::scheduleRecompute);
        connect(table, &QAbstractItemModel::layoutChanged, this, &TFDataMap::scheduleRecompute);
    }

    setMinimumSize(520, 420);
    // Wide enough for the 32-byte grid, 836 pixels, plus 72 for the scroll bar and margins.
    resize(kMargin * 2 + kOffsetWidth + 32 * kCellWidth + 32 + 40, 640);
    // recompute comes first because Set_Lang refills the findings from the map it sets.
    recompute();
    Set_Lang();
}

void TFDataMap::Set_Lang()
{
    // Shorthand for a language text by number.
    const auto T = [this](int i) { return m_state.Text(i); };
    setWindowTitle(T(TxtCaption));
    L_SW_Desc->setText(T(TxtDescription));
    L_SW_Desc->adjustSize();
    // The description is one line: the window is never narrower.
    setMinimumWidth(std::max(520, L_SW_Desc->x() + L_SW_Desc->width() + 16));
    L_LegendOut->setText(T(TxtLegendOut).arg(m_sizes.out));
    L_LegendIn->setText(T(TxtLegendIn).arg(m_sizes.in));
    L_LegendMarks->setText(T(TxtLegendMarks));
    Btn_Export->setText(T(TxtExport));
    // Room for the glyph beside the caption, in every language.
    Btn_Export->setMinimumWidth(std::max(150, Btn_Export->fontMetrics().horizontalAdvance(Btn_Export->text()) + 56));
    Btn_Export->setToolTip(T(HintExport));
    Btn_Close->setText(T(TxtClose));
    // Headings carry language texts, so the strips' minimum width is laid out again.
    m_strips->textsChanged();
    // Findings are sentences in the language, so they are written again.
    fillFindings();
}

void TFDataMap::scheduleRecompute()
{
    // A running timer is left alone, so a burst of signals yields one recompute.
    if (!m_recompute->isActive())
        m_recompute->start(0);
}

void TFDataMap::recompute()
{
    // A direct call cancels a pending one, whose work it already does.
    m_recompute->stop();
    // m_rows is kept for the export; without a table the map is empty.
    m_rows = m_table ? kv::DataMapRowsOf(m_table->rows()) : QVector<kv::DataMapRow>();
    m_strips->setMap(kv::ComputeDataMap(m_rows, m_sizes));
    fillFindings();
}

void TFDataMap::fillFindings()
{
    // Reads the map the strips hold, so it must run after setMap.
    const kv::DataMap& map = m_strips->map();
    const auto T = [this](int i) { return m_state.Text(i); };
    // Painting is held off while hundreds of items are added.
    LB_Findings->setUpdatesEnabled(false);
    LB_Findings->clear();
    // The cap counts across overlaps, outside ranges and refused rows in that order: 600 overlaps
    // list 500 and one line saying 100 more.
    int listed = 0;
    const auto add = [this, &listed](const QString& text, int row) {
        auto* item = new QListWidgetItem(text, LB_Findings);
        item->setToolTip(text); // whole, should the list be narrower
        // The row a click shows; summary lines carry 0, which LB_FindingsClick ignores.
        item->setData(Qt::UserRole, row);
        ++listed;
    };
    for (const kv::DataMapOverlap& o : map.overlaps) {
        if (listed >= kMaxFindingsListed)
            break;
        // "to" is one past the last byte; the sentence names the last byte.
        add(o.to - o.from == 1 ? T(TxtOverlapByte).arg(o.rowA).arg(o.rowB).arg(o.from)
                               : T(TxtOverlap).arg(o.rowA).arg(o.rowB).arg(o.from).arg(o.to - 1),
            o.rowA);
    }
    for (const kv::DataMapOutside& o : map.outside) {
        if (listed >= kMaxFindingsListed)
            break;
        const QString areaName =
            o.area == kv::DataArea::Out ? QStringLiteral("PROFINET_NB_OUT") : QStringLiteral("PROFINET_NB_IN");
        add(o.to - o.from == 1 ? T(TxtOutsideByte).arg(o.row).arg(o.from).arg(areaName).arg(o.size)
                               : T(TxtOutside).arg(o.row).arg(o.from).arg(o.to - 1).arg(areaName).arg(o.size),
            o.row);
    }
    for (int row : map.refused) {
        if (listed >= kMaxFindingsListed)
            break;
        add(T(TxtRefused).arg(row), row);
    }
    // The more and nothing-found lines exclude each other: total 0 lists nothing else, so listed
    // is 0 too.
    const int total = int(map.overlaps.size() + map.outside.size() + map.refused.size());
    if (total > listed)
        add(T(TxtMoreFindings).arg(total - listed), 0);
    if (total == 0)
        add(T(TxtNoFindings), 0);
    LB_Findings->setUpdatesEnabled(true);
}

void TFDataMap::LB_FindingsClick(int line)
{
    const QListWidgetItem* item = LB_Findings->item(line);
    // A line out of range gives no item, hence row 0 and no call.
    const int row = item ? item->data(Qt::UserRole).toInt() : 0;
    if (row > 0 && m_showRow)
        m_showRow(row);
}

void TFDataMap::Btn_ExportClick()
{
    const QString dir = QFileInfo(m_state.SnmpManagerPath).absolutePath();
    // The dialog opens beside SnmpManagerPath, proposing Tags.csv.
    const QString path = m_services.files->getSaveFileName(this, m_state.Text(TxtExportCaption), dir,
                                                           m_state.Text(TxtCsvFilter), QStringLiteral("Tags.csv"));
    if (path.isEmpty())
        return;
    // Overwriting needs a yes; the question defaults to No.
    if (QFileInfo::exists(path)
        && !m_services.messages->question(this, m_state.Text(TxtFileExists), kv::IMessageService::Default::No))
        return;
    // The rows as the map shows them, including a change still waiting to be read.
    recompute();
    QString error;
    // Cleared first, so a failed write leaves no earlier success message beside the button.
    L_Exported->clear();
    // The file is written whole or the error text is shown.
    if (!kv::WriteFileAtomic(path, kv::DataMapTagListCsv(m_rows), &error)) {
        m_services.messages->error(this, error);
        return;
    }
    // Said beside the button, where the engineer looks, without a box to close.
    const QString written = m_state.Text(TxtTagListWritten).arg(QDir::toNativeSeparators(path));
    L_Exported->setText(written);
    L_Exported->setToolTip(written);
}


/*
 * Draws one bordered card per student, stacking as many on a page as fit. PrintReportCards()
 * measures a single CardLayout for the whole class, then moves and scales the painter for each
 * student, so paintCard() can draw as if its card began at the origin. All measures come from the
 * printer's resolution and fonts, so the same code serves any output device.
 */
#include "report_cards.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "data/score_figures.h"

namespace velmora {

namespace {

constexpr qreal kBodyPoints = 10;
constexpr qreal kCaptionPoints = 13;
constexpr qreal kRowSpacing = 1.5;  // row height over the font's line height
constexpr int kPairsPerRow = 2;     // course-and-score pairs side by side

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QFont sized(QFont font, qreal points, bool bold) {
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Measures of one card in device pixels; every card of a class has the same courses
// and so the same height.
struct CardLayout {
  CardLayout(QPrinter& printer, std::size_t courses, const QFont& font)
      : body(sized(font, kBodyPoints, false)),
        bold(sized(font, kBodyPoints, true)),
        caption(sized(font, kCaptionPoints, true)),
        page(printer.pageLayout().paintRectPixels(printer.resolution()).size()) {
    // Metrics are taken against the printer, not the screen, so that point sizes turn into the
    // printer's own pixels.
    rowHeight = QFontMetricsF(body, &printer).height() * kRowSpacing;
    captionHeight = QFontMetricsF(caption, &printer).height() * kRowSpacing;
    padding = QFontMetricsF(body, &printer).averageCharWidth() * 2;
    gap = rowHeight;
    // A 150th of an inch at any resolution: 8 pixels at 1200 dpi, 2 at 300.
    line = printer.resolution() / 150.0;
    // One heading row plus the pairs rounded up: 5 courses give 1 + (5 + 1) / 2 = 4 rows, and no
    // courses leave the heading alone.
    tableRows = 1 + static_cast<int>((courses + kPairsPerRow - 1) / kPairsPerRow);
    // Caption, the student line, the table, the total line and the rank line.
    height = 2 * padding + captionHeight + rowHeight + tableRows * rowHeight + 2 * rowHeight;
    // Only ever shrinks: a card twice as high as the page gets 0.5, a shorter one stays at 1.
    scale = std::min<qreal>(1, page.height() / height);
  }

  QFont body, bold, caption;
  QSizeF page;
  qreal rowHeight = 0, captionHeight = 0, padding = 0, gap = 0, line = 0, height = 0, scale = 1;
  int tableRows = 1;
};

void paintCard(QPainter& painter, const CardLayout& layout, const data::ClassTable& table,
               const data::ClassTable::Line& student, const QString& examNo,
               const QString& classNo) {
  const qreal width = layout.page.width();
  const qreal inner = width - 2 * layout.padding;
  painter.setPen(QPen(Qt::black, layout.line));
  painter.drawRect(QRectF(0, 0, width, layout.height));
  qreal top = layout.padding;
  // Each call takes the next strip down and advances top, so the order of the calls is the order
  // of the lines on the card.
  const auto lineRect = [&](qreal height) {
    QRectF rect(layout.padding, top, inner, height);
    top += height;
    return rect;
  };

  painter.setFont(layout.caption);
  painter.drawText(lineRect(layout.captionHeight), Qt::AlignCenter,
                   QStringLiteral("%1 成绩单").arg(examNo));
  painter.setFont(layout.body);
  painter.drawText(lineRect(layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("班号：%1    学号：%2    姓名：%3")
                       .arg(classNo, text(student.id), text(student.name)));

  const qreal tableTop = top;
  const qreal cell = inner / (2 * kPairsPerRow);
  const auto cellRect = [&](int row, int column) {
    return QRectF(layout.padding + column * cell, tableTop + row * layout.rowHeight, cell,
                  layout.rowHeight);
  };
  painter.setFont(layout.bold);
  for (int pair = 0; pair < kPairsPerRow; ++pair) {
    painter.drawText(cellRect(0, 2 * pair), Qt::AlignCenter, QStringLiteral("课程"));
    painter.drawText(cellRect(0, 2 * pair + 1), Qt::AlignCenter, QStringLiteral("分数"));
  }
  painter.setFont(layout.body);
  for (std::size_t c = 0; c < table.courses.size(); ++c) {
    // Courses fill a row from left to right: index 3 lands in row 2, column 2, and index 4 in row
    // 3, column 0. The student's scores must run parallel to the courses.
    const int row = 1 + static_cast<int>(c) / kPairsPerRow;
    const int column = 2 * (static_cast<int>(c) % kPairsPerRow);
    const QFontMetricsF metrics(layout.body, painter.device());
    // Long text is shortened to leave half the padding free on each side of the cell.
    const qreal room = cell - layout.padding;
    painter.drawText(cellRect(row, column), Qt::AlignCenter,
                     metrics.elidedText(text(table.courses[c]), Qt::ElideRight, room));
    painter.drawText(cellRect(row, column + 1), Qt::AlignCenter,
                     metrics.elidedText(text(student.scores[c]), Qt::ElideRight, room));
  }
  // The bound is inclusive because a table of n rows needs n + 1 lines.
  for (int r = 0; r <= layout.tableRows; ++r) {
    const qreal y = tableTop + r * layout.rowHeight;
    painter.drawLine(QPointF(layout.padding, y), QPointF(layout.padding + inner, y));
  }
  for (int c = 0; c <= 2 * kPairsPerRow; ++c) {
    const qreal x = layout.padding + c * cell;
    painter.drawLine(QPointF(x, tableTop),
                     QPointF(x, tableTop + layout.tableRows * layout.rowHeight));
  }
  // The cells were placed from tableTop without moving top, so it has to skip the table here.
  top = tableTop + layout.tableRows * layout.rowHeight;

  painter.drawText(
      lineRect(layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
      QStringLiteral("总分：%1    平均分：%2").arg(text(student.total), text(student.average)));
  painter.drawText(lineRect(layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   text(table.rankText(student)));
}

}  // namespace

std::optional<int> PrintReportCards(QPrinter& printer, const data::ClassTable& table,
                                    const QString& examNo, const QString& classNo,
                                    const QFont& font) {
  const CardLayout layout(printer, table.courses.size(), font);
  QPainter painter;
  if (!painter.begin(&printer)) return std::nullopt;
  const qreal cardHeight = layout.height * layout.scale;
  int pages = 1;
  qreal top = 0;
  for (const data::ClassTable::Line& student : table.students) {
    // Testing top > 0 keeps a card that fills the page from starting with a blank one. With a page
    // of 3000, cards of 1000 and a gap of 50, the third card would end at 3100 and so opens a new
    // page.
    if (top > 0 && top + cardHeight > layout.page.height()) {
      printer.newPage();
      ++pages;
      top = 0;
    }
    painter.save();
    // Moving before scaling keeps top in unscaled page pixels; save and restore stop the
    // transforms adding up from card to card.
    painter.translate(0, top);
    painter.scale(layout.scale, layout.scale);
    paintCard(painter, layout, table, student, examNo, classNo);
    painter.restore();
    top += cardHeight + layout.gap;
  }
  painter.end();
  return pages;
}

}  // namespace velmora

/*
 * Paints one bordered card per student down the pages of a printer. PrintReportCards measures
 * fonts and row heights once into a CardLayout, then builds a Card for each student, asks the
 * layout for its height and scale, and starts a new page when it does not fit. paintCard draws at
 * the origin in unscaled units; the caller moves and shrinks the painter beforehand.
 * CardLayout::height has to count exactly the lines paintCard draws, because the border and the
 * page breaks both rest on it.
 */
#include "report_cards.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "data/score_figures.h"
#include "score_tables.h"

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

// What one card shows besides its heading.
struct Card {
  // Points into the table's student list, so a card must not outlive the table.
  const data::ClassTable::Line* student;
  std::vector<std::size_t> courses;  // those holding a result of the student's
  QStringList notes;
};

// Measures shared by the cards of a class, in device pixels.
struct CardLayout {
  CardLayout(QPrinter& printer, const QFont& font, bool withSchool)
      : body(sized(font, kBodyPoints, false)),
        bold(sized(font, kBodyPoints, true)),
        caption(sized(font, kCaptionPoints, true)),
        page(printer.pageLayout().paintRectPixels(printer.resolution()).size()),
        withSchool(withSchool) {
    // Measured against the printer, so heights come out at its resolution and not the screen's.
    rowHeight = QFontMetricsF(body, &printer).height() * kRowSpacing;
    captionHeight = QFontMetricsF(caption, &printer).height() * kRowSpacing;
    padding = QFontMetricsF(body, &printer).averageCharWidth() * 2;
    gap = rowHeight;
    // At 300 dots per inch this is 2 pixels, at 600 it is 4, so the lines look equally thick on
    // paper.
    line = printer.resolution() / 150.0;
  }

  // A heading row plus the pairs rounded up: five courses give 1 + (5 + 1) / 2 = 4 rows, no course
  // leaves the heading row alone.
  int tableRows(const Card& card) const {
    return 1 + static_cast<int>((card.courses.size() + kPairsPerRow - 1) / kPairsPerRow);
  }
  // The school, the caption, the class line, the student line, the table, the total
  // line, the two rank lines and the notes.
  qreal height(const Card& card) const {
    // With five courses and one note this is 2 + 4 + 4 = 10 body rows besides captions and
    // padding. A line added to paintCard must be added here too.
    return 2 * padding + (withSchool ? captionHeight : 0) + captionHeight + 2 * rowHeight +
           tableRows(card) * rowHeight + (3 + card.notes.size()) * rowHeight;
  }
  // Capped at 1, so a short card is not enlarged; a card 1.25 times the page height gets 0.8, in
  // width as well.
  qreal scale(const Card& card) const { return std::min<qreal>(1, page.height() / height(card)); }

  QFont body, bold, caption;
  QSizeF page;
  bool withSchool;
  qreal rowHeight = 0, captionHeight = 0, padding = 0, gap = 0, line = 0;
};

void paintCard(QPainter& painter, const CardLayout& layout, const data::ClassTable& table,
               const Card& card, const CardHeading& heading) {
  const data::ClassTable::Line& student = *card.student;
  const qreal width = layout.page.width();
  const qreal inner = width - 2 * layout.padding;
  painter.setPen(QPen(Qt::black, layout.line));
  painter.drawRect(QRectF(0, 0, width, layout.height(card)));
  qreal top = layout.padding;
  // Each call moves top down by the height it hands out, so the calls must follow the order on
  // paper, one per line.
  const auto lineRect = [&](qreal height) {
    QRectF rect(layout.padding, top, inner, height);
    top += height;
    return rect;
  };
  const auto leftLine = [&](const QString& line) {
    painter.drawText(lineRect(layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
  };

  painter.setFont(layout.caption);
  if (layout.withSchool)
    painter.drawText(lineRect(layout.captionHeight), Qt::AlignCenter, heading.school);
  painter.drawText(lineRect(layout.captionHeight), Qt::AlignCenter,
                   QStringLiteral("%1 成绩单").arg(heading.examNo));
  painter.setFont(layout.body);
  // Passing the texts in one arg call replaces all markers in one pass, so a percent sign and
  // digit inside a name are not taken for a marker.
  leftLine(QStringLiteral("%1    班号：%2    班主任：%3    打印日期：%4")
               .arg(heading.grade, heading.classNo, heading.director,
                    heading.printed.toString(QStringLiteral("yyyy-MM-dd"))));
  leftLine(QStringLiteral("学号：%1    姓名：%2").arg(text(student.id), StudentName(student)));

  const qreal tableTop = top;
  const int tableRows = layout.tableRows(card);
  const qreal cell = inner / (2 * kPairsPerRow);
  // Placed from tableTop, not through lineRect, so top stays put until the whole table is drawn.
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
  const QFontMetricsF metrics(layout.body, painter.device());
  // Leaves half a padding free on either side of a centred text that fills the room.
  const qreal room = cell - layout.padding;
  for (std::size_t i = 0; i < card.courses.size(); ++i) {
    const std::size_t c = card.courses[i];
    // i counts the courses held, c is the course's place in the table. The third course, i = 2,
    // lands in row 2, column 0; the fourth in row 2, column 2.
    const int row = 1 + static_cast<int>(i) / kPairsPerRow;
    const int column = 2 * (static_cast<int>(i) % kPairsPerRow);
    painter.drawText(cellRect(row, column), Qt::AlignCenter,
                     metrics.elidedText(text(table.courses[c]), Qt::ElideRight, room));
    painter.drawText(cellRect(row, column + 1), Qt::AlignCenter,
                     metrics.elidedText(text(CellText(student.cells[c])), Qt::ElideRight, room));
  }
  // One line more than there are rows, to close the bottom edge.
  for (int r = 0; r <= tableRows; ++r) {
    const qreal y = tableTop + r * layout.rowHeight;
    painter.drawLine(QPointF(layout.padding, y), QPointF(layout.padding + inner, y));
  }
  for (int c = 0; c <= 2 * kPairsPerRow; ++c) {
    const qreal x = layout.padding + c * cell;
    painter.drawLine(QPointF(x, tableTop), QPointF(x, tableTop + tableRows * layout.rowHeight));
  }
  top = tableTop + tableRows * layout.rowHeight;

  leftLine(
      QStringLiteral("总分：%1    平均分：%2").arg(text(student.total), text(student.average)));
  leftLine(RankText(table, student));
  leftLine(GradeRankText(table, student));
  // Notes are cut to one line each and not wrapped, since height counts one row per note.
  for (const QString& note : card.notes)
    painter.drawText(lineRect(layout.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(note, Qt::ElideRight, inner));
}

}  // namespace

std::optional<int> PrintReportCards(QPrinter& printer, const data::ClassTable& table,
                                    const CardHeading& heading, const QFont& font) {
  const CardLayout layout(printer, font, !heading.school.trimmed().isEmpty());
  QPainter painter;
  if (!painter.begin(&printer)) return std::nullopt;
  // Starting the painter opens the first page, so a class without students also returns 1.
  int pages = 1;
  qreal top = 0;
  for (const data::ClassTable::Line& student : table.students) {
    Card card{&student, {}, StudentNotes(table.leftOut, student.id)};
    for (std::size_t c = 0; c < student.cells.size(); ++c)
      if (student.cells[c].kind != data::ResultCell::Kind::None) card.courses.push_back(c);
    const qreal scale = layout.scale(card);
    const qreal cardHeight = layout.height(card) * scale;
    // On a page 1000 high, cards of 450 with a gap of 30 start at 0 and 480; the third would start
    // at 960 and moves on. Testing top first keeps a card as tall as the page from leaving an
    // empty page before it.
    if (top > 0 && top + cardHeight > layout.page.height()) {
      printer.newPage();
      ++pages;
      top = 0;
    }
    painter.save();
    // Moved before scaling, so top is in real pixels and is not shrunk with the card.
    painter.translate(0, top);
    painter.scale(scale, scale);
    paintCard(painter, layout, table, card, heading);
    painter.restore();
    top += cardHeight + layout.gap;
  }
  painter.end();
  return pages;
}

}  // namespace velmora

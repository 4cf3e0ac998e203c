/*
 * Prints a result as a ruled table over as many pages as it needs, with a heading on the first
 * page, and a titles row and page number on each page painted. A Layout measures fonts and cells
 * for the printer's present page and derives the column widths and the rows per page; the paint
 * functions only read it. SuitPageToResult builds one to choose the orientation, and PrintResult
 * builds its own, so page settings changed in between are taken into account. Lengths are in
 * device pixels, so a Layout holds only for the printer settings it was built with.
 */
#include "grid_print.h"

#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "result_grid_model.h"

namespace velmora {

namespace {

constexpr qreal kCaptionPoints = 14;
constexpr qreal kRowSpacing = 1.6;  // row height over the font's line height
const QColor kTitleFill(225, 225, 225);

// A cell prints on one line.
QString oneLine(QString text) {
  for (QChar& c : text)
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  return text;
}

// Text widths from the advances of their characters, each measured once: measuring
// every cell of a large result whole would take seconds. Shaping can make a text a
// little wider than its characters, hence the margin.
class TextWidths {
 public:
  // Bound to the device, so that widths come in the printer's pixels and not the screen's.
  TextWidths(const QFont& font, QPaintDevice* device) : metrics_(font, device) {}

  qreal operator()(const QString& text) {
    qreal width = 0;
    for (QChar c : text) {
      // try_emplace adds an entry only for a character not seen before, and only then is the font
      // asked.
      auto [at, added] = advances_.try_emplace(c.unicode(), 0);
      if (added) at->second = metrics_.horizontalAdvance(c);
      width += at->second;
    }
    // A sum of 100 is returned as 103.
    return width * 1.02 + 1;
  }

 private:
  QFontMetricsF metrics_;
  std::unordered_map<char16_t, qreal> advances_;
};

// Raises only the margins below kPrintMarginMm; a wider one that the user chose stays.
void ensureMargins(QPrinter& printer) {
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
  const QMarginsF wanted(
      std::max(margins.left(), kPrintMarginMm), std::max(margins.top(), kPrintMarginMm),
      std::max(margins.right(), kPrintMarginMm), std::max(margins.bottom(), kPrintMarginMm));
  if (wanted != margins) printer.setPageMargins(wanted, QPageLayout::Millimeter);
}

QFont sized(QFont font, qreal points, bool bold) {
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Fonts, measures and the share of the page that each part takes, in the printer's
// device pixels.
struct Layout {
  // `area` starts at (0, 0) because the painter's origin lies at the corner of the printable area,
  // not of the sheet.
  Layout(QPrinter& printer, const ResultGridModel& model, const QFont& font, bool details)
      : body(sized(font, kPrintBodyPoints, false)),
        titles(sized(font, kPrintBodyPoints, true)),
        caption(sized(font, kCaptionPoints, true)),
        area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()) {
    const QFontMetricsF bodyMetrics(body, &printer);
    const QFontMetricsF titleMetrics(titles, &printer);
    padding = bodyMetrics.averageCharWidth();
    rowHeight = bodyMetrics.height() * kRowSpacing;
    captionHeight = QFontMetricsF(caption, &printer).height() * kRowSpacing;
    detailsHeight = details ? rowHeight : 0;
    // The line with the criteria and the date takes one row height; the other half row is the gap
    // above the table.
    headingHeight = captionHeight + detailsHeight + rowHeight * 1.5;
    footerHeight = rowHeight;
    // Tied to the resolution, so lines are equally thick on paper on every printer: 8 pixels at
    // 1200 dpi, 4 at 600.
    line = printer.resolution() / 150.0;

    TextWidths bodyWidth(body, &printer);
    for (int c = 0; c < model.columnCount(); ++c) {
      // Titles are measured in their own bold font, so a column is wide enough for its title as
      // well as its cells.
      qreal width = titleMetrics.horizontalAdvance(model.title(c));
      for (int r = 0; r < model.resultRows(); ++r)
        width = std::max(width, bodyWidth(oneLine(model.cellText(r, c))));
      widths.push_back(width + 2 * padding);
    }
    // Kept from before fitWidths narrows the columns, because SuitPageToResult needs the width the
    // result would like to have.
    naturalWidth = std::accumulate(widths.begin(), widths.end(), qreal(0));
    fitWidths();
    // Computed after fitWidths, so the table is centred by its final width.
    left = (area.width() - std::accumulate(widths.begin(), widths.end(), qreal(0))) / 2;

    // From here on `body` is a height and hides the font member of the same name.
    const qreal body = area.height() - footerHeight - rowHeight;  // the titles row
    // At least one row per page, however low the page; pages() divides by otherPageRows, which
    // must not be zero.
    firstPageRows = std::max(1, static_cast<int>((body - headingHeight) / rowHeight));
    otherPageRows = std::max(1, static_cast<int>(body / rowHeight));
  }

  // Narrow columns keep their width; the wide ones share what is left equally.
  void fitWidths() {
    if (naturalWidth <= area.width()) return;
    std::vector<std::size_t> order(widths.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return widths[a] < widths[b]; });
    qreal remaining = area.width();
    for (std::size_t i = 0; i < order.size(); ++i) {
      // With widths 50, 300 and 400 on an area of 450, the first share is 150 and the 50 stays;
      // the 400 left make a share of 200, which both wide columns get. The columns come in
      // ascending order, so once one exceeds its share the rest do too.
      const qreal share = remaining / static_cast<qreal>(order.size() - i);
      if (widths[order[i]] > share) {
        for (std::size_t j = i; j < order.size(); ++j) widths[order[j]] = share;
        return;
      }
      remaining -= widths[order[i]];
    }
  }

  // Rounds the rows after the first page up to whole pages: with 30 rows on the first page and 40
  // on others, 100 rows give 1 + (70 + 39) / 40 = 3. An empty result still takes one page.
  int pages(int rows) const {
    if (rows <= firstPageRows) return 1;
    return 1 + (rows - firstPageRows + otherPageRows - 1) / otherPageRows;
  }

  QFont body, titles, caption;
  QRectF area;
  std::vector<qreal> widths;
  qreal naturalWidth = 0, left = 0, padding = 0, rowHeight = 0, captionHeight = 0,
        detailsHeight = 0, headingHeight = 0, footerHeight = 0, line = 0;
  int firstPageRows = 1, otherPageRows = 1;
};

// Paints one row of cells at `top`, each centred in its column and cut short when
// it does not fit.
template <class CellText>
void paintRow(QPainter& painter, const Layout& layout, qreal top, CellText cellText) {
  // The measures come from the painter's current font, so the caller sets the font before painting
  // a row.
  const QFontMetricsF metrics(painter.font(), painter.device());
  qreal x = layout.left;
  for (std::size_t c = 0; c < layout.widths.size(); ++c) {
    const qreal room = layout.widths[c] - 2 * layout.padding;
    const QString text =
        metrics.elidedText(oneLine(cellText(static_cast<int>(c))), Qt::ElideRight, room);
    painter.drawText(QRectF(x + layout.padding, top, room, layout.rowHeight),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
    x += layout.widths[c];
  }
}

// `rows` counts the titles row too. One more horizontal line than rows is drawn, and one more
// vertical line than columns, to close the frame.
void paintGridLines(QPainter& painter, const Layout& layout, qreal top, int rows) {
  const qreal right =
      layout.left + std::accumulate(layout.widths.begin(), layout.widths.end(), qreal(0));
  const qreal bottom = top + rows * layout.rowHeight;
  painter.setPen(QPen(Qt::black, layout.line));
  for (int r = 0; r <= rows; ++r) {
    const qreal y = top + r * layout.rowHeight;
    painter.drawLine(QPointF(layout.left, y), QPointF(right, y));
  }
  qreal x = layout.left;
  painter.drawLine(QPointF(x, top), QPointF(x, bottom));
  for (qreal width : layout.widths) {
    x += width;
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
  }
}

void paintHeading(QPainter& painter, const Layout& layout, const PrintHeading& heading,
                  QDate date) {
  painter.setFont(layout.caption);
  painter.drawText(QRectF(0, 0, layout.area.width(), layout.captionHeight), Qt::AlignCenter,
                   heading.caption);
  painter.setFont(layout.body);
  const QFontMetricsF metrics(layout.body, painter.device());
  // The layout reserved this height only if there are details, so the same test keeps painting and
  // measuring in step.
  if (layout.detailsHeight > 0)
    painter.drawText(
        QRectF(0, layout.captionHeight, layout.area.width(), layout.detailsHeight),
        Qt::AlignCenter | Qt::TextSingleLine,
        metrics.elidedText(oneLine(heading.details), Qt::ElideRight, layout.area.width()));
  const QRectF info(0, layout.captionHeight + layout.detailsHeight, layout.area.width(),
                    layout.rowHeight);
  const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
  // The criteria share their line with the date, so they are cut short to leave room for it and a
  // gap of four paddings.
  const qreal criteriaRoom = info.width() - metrics.horizontalAdvance(day) - 4 * layout.padding;
  painter.drawText(info, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(oneLine(heading.criteria), Qt::ElideRight, criteriaRoom));
  painter.drawText(info, Qt::AlignRight | Qt::AlignVCenter, day);
}

void paintPage(QPainter& painter, const Layout& layout, const ResultGridModel& model,
               const PrintHeading& heading, QDate date, int page, int pages) {
  const bool first = page == 1;
  // Must match the count in Layout::pages: with 30 rows on the first page and 40 on others, page 3
  // begins at row 30 + 40 = 70.
  const int begin = first ? 0 : layout.firstPageRows + (page - 2) * layout.otherPageRows;
  const int end =
      std::min(model.resultRows(), begin + (first ? layout.firstPageRows : layout.otherPageRows));
  qreal top = 0;
  if (first) {
    paintHeading(painter, layout, heading, date);
    top = layout.headingHeight;
  }

  const qreal tableWidth = std::accumulate(layout.widths.begin(), layout.widths.end(), qreal(0));
  // Filled before the texts and the lines, which it would otherwise cover.
  painter.fillRect(QRectF(layout.left, top, tableWidth, layout.rowHeight), kTitleFill);
  painter.setPen(Qt::black);
  painter.setFont(layout.titles);
  paintRow(painter, layout, top, [&](int c) { return model.title(c); });
  painter.setFont(layout.body);
  // The leading 1 skips the titles row. For an empty result `begin` equals `end`, and the page
  // shows the titles alone.
  for (int row = begin; row < end; ++row)
    paintRow(painter, layout, top + (1 + row - begin) * layout.rowHeight,
             [&](int c) { return model.cellText(row, c); });
  paintGridLines(painter, layout, top, 1 + end - begin);

  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, layout.area.height() - layout.footerHeight, layout.area.width(),
                          layout.footerHeight),
                   Qt::AlignCenter, QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages));
}

}  // namespace

void SuitPageToResult(QPrinter& printer, const ResultGridModel& model, const QFont& font) {
  ensureMargins(printer);
  // The result is measured against portrait first, and the page is turned only if its natural
  // width does not fit. If landscape is too narrow as well, fitWidths shrinks the columns when
  // printing.
  printer.setPageOrientation(QPageLayout::Portrait);
  const Layout portrait(printer, model, font, false);
  if (portrait.naturalWidth > portrait.area.width())
    printer.setPageOrientation(QPageLayout::Landscape);
}

std::optional<int> PrintResult(QPrinter& printer, const ResultGridModel& model,
                               const PrintHeading& heading, const QFont& font, QDate date) {
  // Repeated here because the page setup may have changed since SuitPageToResult ran, for instance
  // in the preview; it must come before the layout, which depends on the margins.
  ensureMargins(printer);
  const Layout layout(printer, model, font, !heading.details.isEmpty());
  const int pages = layout.pages(model.resultRows());
  const QPageRanges ranges = printer.pageRanges();
  QPainter painter;
  if (!painter.begin(&printer)) return std::nullopt;
  bool painted = false;
  for (int page = 1; page <= pages; ++page) {
    // An empty set of ranges means all pages. Skipped pages still count in the numbering, so a
    // single printed page can read 3 of 5.
    if (!ranges.isEmpty() && !ranges.contains(page)) continue;
    // Asked for only between two painted pages, so skipped pages leave no blank sheets and the
    // last is not followed by one.
    if (painted) printer.newPage();
    paintPage(painter, layout, model, heading, date, page, pages);
    painted = true;
  }
  painter.end();
  // The page count of the whole result, even where the ranges let fewer be painted.
  return pages;
}

}  // namespace velmora

#pragma once

// A class's report cards on paper: one card per student, in student-number order,
// several to a page, a card never split across two pages.

#include <QFont>
#include <QString>
#include <optional>

class QPrinter;

namespace velmora {

namespace data {
struct ClassTable;
}

// Paints a card per student of `table` on `printer`: "<examNo> 成绩单", the class,
// student number and name, a table of each course of the class table with the
// student's score (empty where there is none), 总分, 平均分 and the class rank. Texts
// are in `font`'s family, which the font system falls back from for characters it
// lacks; the PDF output embeds the fonts used. A card taller than a page is shrunk
// to fit it.
//
// Returns the number of pages, or nullopt when the printer could not be started.
std::optional<int> PrintReportCards(QPrinter& printer, const data::ClassTable& table,
                                    const QString& examNo, const QString& classNo,
                                    const QFont& font);

}  // namespace velmora

#pragma once

// A class's report cards on paper: one card per student, in student-number order,
// several to a page, a card never split across two pages.

#include <QDate>
#include <QFont>
#include <QString>
#include <optional>

class QPrinter;

namespace velmora {

namespace data {
struct ClassTable;
}

// What every card of a class is headed with.
struct CardHeading {
  QString school;  // the school's name; empty: no line for it
  QString examNo;
  QString grade;
  QString classNo;
  QString director;
  QDate printed;
};

// Paints a card per student of `table` on `printer`: the school's name, "<examNo>
// 成绩单", the grade, class, head teacher and print date, the student number and
// name, a table of the courses in which the student holds a result (the score, the
// mark, or "重复" for two or more), 总分, 平均分, the class rank and the lines about
// what of the student's was left out of the figures. Texts are in `font`'s family,
// which the font system falls back from for characters it lacks; the PDF output
// embeds the fonts used. A card taller than a page is shrunk to fit it.
//
// Returns the number of pages, or nullopt when the printer could not be started.
std::optional<int> PrintReportCards(QPrinter& printer, const data::ClassTable& table,
                                    const CardHeading& heading, const QFont& font);

}  // namespace velmora

#include "score_sheet_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "forms/common/message_box.h"
#include "score_sheet_model.h"

namespace velmora {

namespace {

// Ends typing in a cell on Enter and on Down at once, asking the view to go on
// to the next student (Qt's own Enter ends it only once the event loop runs again,
// and Down would stay in the editor).
class ScoreDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        auto* editor = static_cast<QWidget*>(object);
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }
};

}  // namespace

ScoreSheetView::ScoreSheetView(ScoreSheetModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
  setModel(model);
  setItemDelegate(new ScoreDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows as close as the text allows, for a class on one screen.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  // Tab goes on to the form's next control: the arrows, Enter and Down move between
  // the students, and a class is too long to tab through.
  setTabKeyNavigation(false);
}

void ScoreSheetView::goToScore(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QModelIndex cell = model_->index(row, ScoreSheetModel::Score);
  setCurrentIndex(cell);
  scrollTo(cell);
}

void ScoreSheetView::fitColumns() {
  resizeColumnToContents(ScoreSheetModel::StudentId);
  resizeColumnToContents(ScoreSheetModel::Name);
}

QSize ScoreSheetView::sizeHint() const {
  // A class of fifty, as far as the work area allows.
  constexpr int kRowsShown = 50;
  return {QTableView::sizeHint().width(), horizontalHeader()->sizeHint().height() +
                                              kRowsShown * verticalHeader()->defaultSectionSize() +
                                              2 * frameWidth()};
}

void ScoreSheetView::nextStudent() {
  if (currentIndex().isValid()) goToScore(currentIndex().row() + 1);
}

void ScoreSheetView::pasteColumn() {
  const QString text = QApplication::clipboard()->text();
  if (!currentIndex().isValid() || text.isEmpty()) return;
  if (const QString refusal = model_->paste(currentIndex().row(), text); !refusal.isEmpty())
    WarningBox(this, refusal);
}

void ScoreSheetView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    pasteColumn();
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_Home) return goToScore(0);
    if (event->key() == Qt::Key_End) return goToScore(model_->rowCount() - 1);
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      nextStudent();
      return;
    case Qt::Key_Delete:
      model_->setData(currentIndex(), QString(), Qt::EditRole);
      return;
    default:
      QTableView::keyPressEvent(event);
  }
}

void ScoreSheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  if (hint == QAbstractItemDelegate::SubmitModelCache) nextStudent();
}

}  // namespace velmora

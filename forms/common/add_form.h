#pragma once

// What the four add forms share: the fields above "添加" and "取消添加", the checks of
// the table's rules with its key looked up, the new row added by the table's store,
// the success box and what the form does after it.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "add_form_checks.h"
#include "data/record_set.h"
#include "data/table_store.h"
#include "field_binding.h"

class QPushButton;

namespace velmora {

// What an add form does once the new row is stored.
enum class AfterAdd {
  StaysOpen,  // keeps its entries for the next one
  Hides,      // stays loaded with its entries; the next showing shows them
  Unloads,    // closes; the next showing starts afresh
};

struct AddFormSpec {
  const char* objectName;
  QString caption = {};
  // The table's store: its rules are the checks, its key lookup finds a holder, and
  // it adds the row.
  const data::TableStore* store;
  // The statement whose record set the new row is appended through; empty: through
  // the record set of the key lookup, which then found no holder.
  std::string appendThrough = {};
  QString success = {};
  QString successCaption = QStringLiteral("警告");
  AfterAdd after = AfterAdd::Unloads;
  // Whether the success box comes before the record set lets go of its connection
  // (else after).
  bool successBeforeClose = false;
  const char* okName = "Command1";
  QString okCaption = QStringLiteral("确认添加");
  const char* cancelName = "Command2";
};

// An add form: a window that deletes itself when closed, whose load step is its
// derived constructor. "取消添加" unloads it.
class AddForm : public QWidget {
  Q_OBJECT

 protected:
  AddForm(QWidget* parent, AddFormSpec spec);

  // Puts `fields` above the two buttons; the checks and the new row take their texts
  // from the controls of `bindings`. Called once, by the derived constructor.
  void setFields(QWidget* fields, Bindings bindings, AddFormCheckOptions options = {});

 private:
  // The stored records that hold a key, as the lookup found them.
  struct KeyHolders {
    std::unique_ptr<data::RecordSet> records;
    bool taken;
  };

  void onOkClicked();
  void onCancelClicked();

  // Runs the checks and stores the row; throws what it does not report itself.
  void add();
  // std::nullopt once it has shown why the lookup could not be made. Throws DbError.
  std::optional<KeyHolders> lookUpKey(const std::vector<std::string>& key);
  // The record set the new row goes in through: the lookup's, or one opened for it;
  // nullptr once it has shown why that could not be opened.
  std::unique_ptr<data::RecordSet> recordsToAppendTo();
  // The key's check, failing: for a key stored by someone else since the checks.
  Check keyTakenCheck() const;

  const AddFormSpec spec_;
  QPushButton* ok_;
  QPushButton* cancel_;
  Bindings bindings_;
  AddFormCheckOptions checkOptions_;
  // The key lookup's record set, kept for the new row when it goes in through it.
  std::unique_ptr<data::RecordSet> lookedUp_;
};

}  // namespace velmora

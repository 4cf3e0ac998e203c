/*
 * Runs an add form from the click to the stored row. The checks look the key up, and the record
 * set of that lookup is either kept in lookedUp_ for appending the row or closed at once when the
 * spec names a statement of its own. The store then adds the row and reports a key taken in the
 * meantime, after which the success box and the chosen ending follow. A click ends with lookedUp_
 * empty, so the next one starts with a fresh lookup.
 */
#include "add_form.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "busy_cursor.h"
#include "controls.h"
#include "db_error_box.h"
#include "message_box.h"

namespace velmora {

namespace {

const QString kNotAdded = QStringLiteral("记录没有添加。");

}  // namespace

// The buttons take their names from spec_, not from the moved-from parameter, so spec_ must stay
// declared before them.
AddForm::AddForm(QWidget* parent, AddFormSpec spec)
    : QWidget(parent),
      spec_(std::move(spec)),
      ok_(NewPushButton(QString::fromLatin1(spec_.okName), spec_.okCaption, this)),
      cancel_(
          NewPushButton(QString::fromLatin1(spec_.cancelName), QStringLiteral("取消添加"), this)) {
  setObjectName(QString::fromLatin1(spec_.objectName));
  setWindowTitle(spec_.caption);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(FieldFont());
  connect(ok_, &QPushButton::clicked, this, &AddForm::onOkClicked);
  connect(cancel_, &QPushButton::clicked, this, &AddForm::onCancelClicked);
}

void AddForm::setFields(QWidget* fields, Bindings bindings, AddFormCheckOptions options) {
  bindings_ = std::move(bindings);
  checkOptions_ = std::move(options);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fields);
  column->addLayout(CentredButtonRow({ok_, cancel_}));
}

void AddForm::onOkClicked() {
  try {
    add();
  } catch (const std::exception& failure) {
    ShowFailure(this, failure, kNotAdded);
  }
  // Runs after a failed check or an exception too, letting go of a record set that no row went
  // through.
  lookedUp_.reset();
}

void AddForm::onCancelClicked() { close(); }

void AddForm::add() {
  // Has three answers: taken, free, or no value when the lookup failed and the user has already
  // been told.
  const auto keyTaken = [this](const std::vector<std::string>& key) -> std::optional<bool> {
    std::optional<KeyHolders> holders = lookUpKey(key);
    if (!holders) return std::nullopt;
    // The lookup is over before the next check runs, unless the row goes in through it.
    if (spec_.appendThrough.empty()) lookedUp_ = std::move(holders->records);
    return holders->taken;
  };
  const data::TableStore& store = *spec_.store;
  if (!RunChecks(this, AddFormChecks(this, store.Table(), bindings_, keyTaken, checkOptions_)))
    return;

  std::unique_ptr<data::RecordSet> records = recordsToAppendTo();
  if (!records) return;
  try {
    // The store looks the key up again under its lock: another writer of the same
    // key may have stored it since the checks.
    const BusyCursor busy(this);
    if (store.Add(*records, BoundValues(bindings_)) == data::WriteOutcome::KeyTaken) {
      // Shows the same message and focus as the ordinary key check, so a key lost to another
      // writer looks no different to the user.
      RunChecks(this, {keyTakenCheck()});
      return;
    }
  } catch (const data::DbError& error) {
    ShowDbError(this, error, kNotAdded);
    return;
  }
  if (spec_.successBeforeClose) WarningBox(this, spec_.success, spec_.successCaption);
  records->Close();
  if (!spec_.successBeforeClose) WarningBox(this, spec_.success, spec_.successCaption);
  switch (spec_.after) {
    case AfterAdd::StaysOpen:
      break;
    case AfterAdd::Hides:
      hide();
      break;
    case AfterAdd::Unloads:
      // The form deletes itself on close, but Qt defers that to the event loop, so onOkClicked()
      // can still reset lookedUp_ after this returns.
      close();
      break;
  }
}

std::optional<AddForm::KeyHolders> AddForm::lookUpKey(const std::vector<std::string>& key) {
  // A lookup whose record set only answers the question reads no row identities.
  const data::TableStore& store = *spec_.store;
  // Only a record set that the new row will go through needs to be updatable.
  const data::Access access =
      spec_.appendThrough.empty() ? data::Access::Updatable : data::Access::ReadOnly;
  std::unique_ptr<data::RecordSet> records =
      OpenOrWarn(this, store.KeyLookup(), store.KeyParams(key), access);
  if (!records) return std::nullopt;
  const bool taken = store.HoldsKey(*records, key);
  // The answer is already in taken, so the record set need not stay open while the remaining
  // checks run.
  if (!spec_.appendThrough.empty()) records->Close();
  return KeyHolders{std::move(records), taken};
}

// The test returns true because that is what marks a check as failed here; message and focus come
// from the table's unique rule and the form's options.
Check AddForm::keyTakenCheck() const {
  const data::TableDescriptor& table = spec_.store->Table();
  for (const data::RecordRule& rule : table.rules.checks)
    if (rule.test == data::RuleTest::Unique)
      return {[] { return true; }, QString::fromUtf8(rule.message), checkOptions_.keyFocus,
              checkOptions_.keyEmptied};
  throw std::logic_error(std::string("no key rule for ") + table.name);
}

std::unique_ptr<data::RecordSet> AddForm::recordsToAppendTo() {
  if (!spec_.appendThrough.empty()) return OpenOrWarn(this, spec_.appendThrough);
  // The checks of every add form's table look the key up; without its record set the
  // row has nowhere to go.
  if (!lookedUp_)
    throw std::logic_error(std::string("no key lookup ran for ") + spec_.store->Table().name);
  // Hands over ownership and leaves lookedUp_ null, so the record set closes with the caller's
  // pointer.
  return std::move(lookedUp_);
}

}  // namespace velmora

#pragma once

class QCoreApplication;

namespace velmora {

// Makes Qt's own texts (standard buttons, a text box's context menu, the file and
// print dialogs) Simplified Chinese like the rest of the program, whatever the
// desktop's locale. False when Qt's translation file is not installed; the
// program then runs with Qt's English texts.
bool InstallQtChineseTranslations(QCoreApplication& application);

}  // namespace velmora

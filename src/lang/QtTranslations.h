#pragma once
#include <QString>

namespace kv {

// Qt's own texts (file dialogs, standard buttons, the names of keys in
// shortcuts) in the language of a language file.  The language is the one
// whose own name is the file's name ("Deutsch" is German); its qtbase
// translation is looked for in programDir/translations (where the Windows
// archive carries it), then in Qt's own translations folder.  Replaces what
// an earlier call installed; English, or a language without a translation,
// leaves Qt's English texts.  Returns the path of the file loaded, empty
// when none was.
QString InstallQtTranslations(const QString& languageName, const QString& programDir);

} // namespace kv

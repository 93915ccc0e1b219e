#include <kelvo/outcome/restore_question.h>
#include <kelvo/resources/Texts.h>

#include <QLocale>

namespace kelvo::outcome {

QString RestoreQuestion(const ContactCounts& handheld, const ContactCounts& file,
                        const QString& fileName) {
    const QLocale locale = resources::TextLocale();
    // One pass over the translated text: nothing put in is read again.
    return resources::LoadText(resources::kTextRestoreCountsQuestion)
        .arg(locale.toString(handheld.device), locale.toString(handheld.sim),
             locale.toString(file.device), locale.toString(file.sim), fileName);
}

}  // namespace kelvo::outcome

#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

namespace kelvo::resources {

namespace ce = contacts_export;

QString FillText(QString text, const QStringList& values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype d = text.indexOf(QLatin1String("%d"), from);
        const qsizetype s = text.indexOf(QLatin1String("%s"), from);
        // The nearer field is taken whichever kind it is, so values must come in the order the
        // text uses them. Surplus values are dropped and surplus fields stay as they are.
        qsizetype at = d < 0 ? s : (s < 0 ? d : std::min(d, s));
        if (at < 0) break;
        text.replace(at, 2, value);
        // Searching resumes behind the inserted value: "%d in %s" with 12 and "a%d" gives "12 in
        // a%d", and the name's own %d is left alone.
        from = at + value.size();
    }
    return text;
}

QString ImportErrorText(const ce::ImportError& error, const QString& file) {
    return FillText(LoadText(kTextCannotRead),
                    {file, QString::fromStdString(ce::ErrorText(error))});
}

QString TextsCutText(std::size_t count) {
    if (count == 0) return {};
    return FillText(LoadText(count == 1 ? kTextTextCut : kTextTextsCut), {QString::number(count)});
}

QString LeftOutText(const ce::ImportReport& report) {
    if (report.leftOut.empty()) return {};
    return FillText(LoadText(kTextLeftOut), {QString::number(report.LeftOutTotal()),
                                             QString::fromStdString(report.LeftOutList())});
}

QString CutTextsText(std::size_t count, const std::string& contacts) {
    QString cut = TextsCutText(count);
    if (!cut.isEmpty() && !contacts.empty())
        cut += QLatin1Char(' ') +
               FillText(LoadText(kTextTextsCutOf), {QString::fromStdString(contacts)});
    return cut;
}

QStringList ImportNotes(const ce::ImportReport& report, const QString& file) {
    QStringList notes;
    if (!report.readAs.empty()) notes << FillText(LoadText(kTextReadAsWindows1252), {file});
    if (report.cutTexts != 0) notes << CutTextsText(report.cutTexts, report.CutList());
    if (!report.leftOut.empty()) notes << LeftOutText(report);
    return notes;
}

QStringList CsvExportNotes(std::size_t streamsLeftOut, std::size_t cellsCut) {
    QStringList notes;
    if (streamsLeftOut != 0)
        notes << FillText(LoadText(kTextCsvStreamsLeftOut), {QString::number(streamsLeftOut)});
    if (cellsCut != 0) notes << FillText(LoadText(kTextCsvCellsCut), {QString::number(cellsCut)});
    return notes;
}

}  // namespace kelvo::resources

#pragma once
// What velmora-cli writes: one result a line on standard output, in UTF-8,
// as tab-separated text or as one JSON object; messages on standard error;
// and, on a terminal, a progress line drawn in place on standard error.
#include "clitexts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QStringEncoder>

#include <atomic>
#include <initializer_list>

namespace cli {

struct Field {
    enum Kind {
        Text,
        Number,   // the text holds a whole number
        YesNo,    // the text is clitexts::yesNo's: true or false in JSON
        Null,     // nothing to tell: null in JSON, empty in the text line
        Absent,   // left out of both
    };
    QString name;      // the JSON name
    QString text;
    bool plain = true; // also in the text line; JSON has every field
    Kind kind = Text;

    static Field yesNo(const QString& name, bool yes, bool plain = true);
};

class Output {
public:
    explicit Output(bool json);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void record(std::initializer_list<Field> fields);
    // The names of the fields of the records that follow, as the first
    // line of the text; nothing in JSON.
    void header(const QStringList& names);
    // A result that is one JSON object of its own shape, on one line.
    void document(const QJsonObject& object);
    // A message: the program's name, then the text.
    void message(const QString& text);
    // Text for the reader, as it is: the help.
    void text(const QString& text);
    // Every result reached standard output, or its reader went away;
    // otherwise says so. A full disk under a redirected output must not
    // pass for a complete answer.
    bool finish();

    // The reader of standard output went away (a pipe closed early): what
    // follows is not written.
    bool readerGone() const { return m_readerGone; }
    // From now on each result goes out as it is made, and the flag is set
    // once the reader has gone: a run then ends after the file it is on.
    void stopWhenReaderGoes(std::atomic<bool>& stop);

    // The progress line, drawn over the last one; cleared before anything
    // else is written.
    void progress(const QString& line);
    void clearProgress();

private:
    void put(const QByteArray& bytes);

    bool m_json;
    bool m_resultsOnTerminal;
    bool m_readerGone = false;
    std::atomic<bool>* m_stopWhenGone = nullptr;
    qsizetype m_progressWidth = 0;
    QByteArray m_line;   // kept between records: a listing writes a million
    QStringEncoder m_utf8;
};

// Draws a run's progress at most a few times a second, from half a second
// into it, and only when standard error is a terminal.
class Progress {
public:
    Progress(Output& out, int total, clitexts::Activity activity = clitexts::Activity::Searching);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int done, int matches);
    // The files to go through, while they are still being counted.
    void setTotal(int total) { m_total = total; }

private:
    Output& m_out;
    int m_total;
    const clitexts::Activity m_activity;
    const bool m_shown;
    QElapsedTimer m_clock;
    qint64 m_nextMs;
};

}  // namespace cli

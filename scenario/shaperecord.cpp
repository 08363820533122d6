/*
 * Turns one comma-separated row into a record's fields and back. The constructor and SetLine both
 * end in ParseLine, which clears the parsed fields and then pulls new ones off the line in order
 * through a FieldReader, with m_bRvxRow deciding which fields to expect. FormatLine writes the
 * animation scenario form for either kind of record, so the thumbnail and shown fields do not
 * survive it.
 */
#include "shaperecord.h"

#include "scenarioutil.h"

#include <limits>

namespace {

// Walks a line field by field; a field with no "," after it runs to the end of the line.
class FieldReader
{
public:
    explicit FieldReader(const QString &line) : m_line(line) {}

    // Past the size, not at it, because a line ending in "," still has one empty field. For "a,"
    // the first field moves m_pos to 2, the size; reading the empty field moves it to 3.
    bool atEnd() const { return m_pos > m_line.size(); }
    // The next field; `commaFollows` tells whether a "," ended it.
    QString next(bool *commaFollows = nullptr)
    {
        if (atEnd()) {
            if (commaFollows)
                *commaFollows = false;
            return QString();
        }
        const qsizetype comma = m_line.indexOf(QLatin1Char(','), m_pos);
        const qsizetype end = comma < 0 ? m_line.size() : comma;
        const QString field = m_line.mid(m_pos, end - m_pos);
        m_pos = comma < 0 ? m_line.size() + 1 : comma + 1;
        if (commaFollows)
            *commaFollows = comma >= 0;
        return field;
    }

private:
    // A reference, so the line must outlive the reader.
    const QString &m_line;
    qsizetype m_pos = 0;
};

// Decimal value of the leading digits (after blanks and a sign), 0 without any.
int leadingInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the number
        // is; 99999999999 gives the largest int.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

} // namespace

CShapeRecord::CShapeRecord(const QString &line, bool firstLine, bool rvxRow)
    : m_bFirstLine(firstLine ? 1 : 0), m_bRvxRow(rvxRow ? 1 : 0)
{
    SetLine(line);
}

CShapeRecord::~CShapeRecord() = default;

int CShapeRecord::SetLine(const QString &line)
{
    m_strLine = line;
    return ParseLine(line);
}

int CShapeRecord::ParseLine(const QString &line)
{
    m_strLine = line;
    // Cleared before any check can fail, so a reused record keeps no fields of its previous line;
    // picture, screen rectangle and selection stay.
    m_cell = CCellRecord();
    m_x = m_y = m_cx = m_cy = 0;

    FieldReader fields(line);
    bool comma = false;
    const QString file = fields.next(&comma);
    // The file is joined to the animation's picture folder later, so it must be a bare name.
    if (!comma || !CScenarioUtil::IsPlainName(file))
        return -1;
    m_cell.m_strFile = file;

    if (!m_bRvxRow) {
        const QString thumb = fields.next(&comma);
        if (!comma || !CScenarioUtil::IsPlainName(thumb))
            return -1;
        m_cell.m_strThumb = thumb;
        m_cell.m_strShown = fields.next();
    }

    // Fields missing from a short line keep their defaults.
    if (!fields.atEnd())
        m_cell.m_strMode = fields.next();
    if (!fields.atEnd())
        m_cell.m_strTime = fields.next();
    if (!fields.atEnd())
        SetAnimation(fields.next());

    // A row whose places end after "10,20" sets m_x and m_y and leaves m_cx and m_cy at 0.
    if (m_bRvxRow) {
        int *const place[] = {&m_x, &m_y, &m_cx, &m_cy};
        for (int *value : place) {
            if (fields.atEnd())
                break;
            *value = leadingInt(fields.next());
        }
    }
    return 0;
}

QString CShapeRecord::FormatLine()
{
    // Must run before m_strCode is read below. The numbers are padded to at least four characters,
    // sign included: 80 becomes 0080, -5 becomes -005.
    m_cell.JoinAnimation();
    return m_cell.m_strFile + QLatin1Char(',') + m_cell.m_strMode + QLatin1Char(',')
         + m_cell.m_strTime + QLatin1Char(',') + m_cell.m_strCode
         + QString::asprintf(",%04d,%04d,%04d,%04d", m_x, m_y, m_cx, m_cy);
}

void CShapeRecord::SetTime(const QString &time)
{
    m_cell.m_strTime = time.size() < 4 ? time.rightJustified(4, QLatin1Char('0')) : time;
}

void CShapeRecord::SetAnimation(const QString &code)
{
    m_cell.SplitAnimation(code);
}

QString CShapeRecord::GetAnimationCode()
{
    m_cell.JoinAnimation();
    return m_cell.m_strCode;
}

QImage CShapeRecord::SetPicture(const QImage &picture)
{
    QImage previous = m_picture;
    m_picture = picture;
    return previous;
}

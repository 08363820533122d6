#pragma once

#include <QList>
#include <QString>

#include <memory>

// One animated shape of a slide as the capture records it: its animation step is its place
// in the slide's list.
struct CShapeAnimInfo
{
    QString name;
    int order = -1;    // animation order; master shapes come before slide shapes (+1000)
    int effect = 0;    // effect number
    QString code;      // nine-character animation code
};

// Shape records in ascending animation order; records of equal order keep the order in
// which they were added. Record n (from 0) is animation step n of the slide.
class CShapeAnimList
{
public:
    void Insert(const CShapeAnimInfo &info)
    {
        qsizetype at = 0;
        while (at < m_items.size() && m_items.at(at).order <= info.order)
            ++at;
        m_items.insert(at, info);
    }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const CShapeAnimInfo &at(qsizetype i) const { return m_items.at(i); }

private:
    QList<CShapeAnimInfo> m_items;
};

// One slide kept for the capture. Its position in the slide list plus 1 is the slide's
// number in every file name (SLIDE001 is the first).
struct CSlideInfo
{
    int slideIndex = -1;  // the slide's position in the working copy; the lookup key
    QString name;
    int transition = 0;   // transition effect number
    QString code;         // nine-character animation code of the transition
    CShapeAnimList shapes;
};

class CSlideInfoArray
{
public:
    void Append(const CSlideInfo &info) { m_items.append(info); }
    qsizetype size() const { return m_items.size(); }
    const CSlideInfo &at(qsizetype i) const { return m_items.at(i); }
    CSlideInfo &at(qsizetype i) { return m_items[i]; }
    // The record of the slide at `slideIndex` and its position, or nullptr.
    CSlideInfo *Find(int slideIndex, int *position = nullptr)
    {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).slideIndex == slideIndex) {
                if (position)
                    *position = static_cast<int>(i);
                return &m_items[i];
            }
        }
        return nullptr;
    }
    // The most shape records any slide has.
    int MaxShapes() const
    {
        qsizetype most = 0;
        for (const CSlideInfo &info : m_items)
            most = qMax(most, info.shapes.size());
        return static_cast<int>(most);
    }

private:
    QList<CSlideInfo> m_items;
};

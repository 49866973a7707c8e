#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct str_enchant_broker;
struct str_enchant_dict;

// One Enchant dictionary and the broker it comes from. Enchant's objects are
// not safe to share between threads: each thread that checks words has its
// own SpellingDictionary. Words are UTF-8.
class SpellingDictionary
{
public:
    SpellingDictionary();
    ~SpellingDictionary();
    SpellingDictionary(const SpellingDictionary &) = delete;
    SpellingDictionary &operator=(const SpellingDictionary &) = delete;

    // Takes the first of `names` ("en_GB") that has a dictionary here; false,
    // and no dictionary, when none has. Keeps the one it has when that is it.
    bool use(const QStringList &names);
    // The dictionary's name, empty when there is none.
    QString name() const { return m_name; }
    bool isOpen() const { return m_dictionary != nullptr; }

    // True for a word the dictionary, the user's word list or this run's
    // ignored words know (and for any word when there is no dictionary).
    bool isKnown(QByteArrayView word) const;
    // At most `most` suggestions, the best first.
    QStringList suggestions(QByteArrayView word, int most) const;
    // Into the user's own word list, kept for later runs.
    void addToWordList(QByteArrayView word);
    // Known until the program ends.
    void ignore(QByteArrayView word);

private:
    str_enchant_broker *m_broker;
    str_enchant_dict *m_dictionary = nullptr;
    QString m_name;
};

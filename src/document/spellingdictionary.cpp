/*
 * Looks words up through Enchant, holding one broker and at most one open dictionary. A successful
 * use() has to come first: while no dictionary is open, every word counts as known, no suggestions
 * come back and added words are dropped.
 */
#include "document/spellingdictionary.h"

#include <enchant.h>

SpellingDictionary::SpellingDictionary()
    : m_broker(enchant_broker_init())
{ }

SpellingDictionary::~SpellingDictionary()
{
    // Before the broker, which the dictionary belongs to.
    if (m_dictionary)
        enchant_broker_free_dict(m_broker, m_dictionary);
    if (m_broker)
        enchant_broker_free(m_broker);
}

bool SpellingDictionary::use(const QStringList &names)
{
    if (!m_broker)
        return false;
    for (const QString &name : names) {
        // Tested in list order, so an earlier name still wins: with "en" open, en_GB then en
        // switches to en_GB if it can be had.
        if (m_dictionary && name == m_name)
            return true;
        const QByteArray tag = name.toUtf8();
        if (!enchant_broker_dict_exists(m_broker, tag.constData()))
            continue;
        EnchantDict *dictionary = enchant_broker_request_dict(m_broker, tag.constData());
        if (!dictionary)
            continue;
        // Let go only once its replacement is in hand; after a failed request a later name can
        // still match it.
        if (m_dictionary)
            enchant_broker_free_dict(m_broker, m_dictionary);
        m_dictionary = dictionary;
        m_name = name;
        return true;
    }
    // An empty list ends here too, closing the dictionary.
    if (m_dictionary)
        enchant_broker_free_dict(m_broker, m_dictionary);
    m_dictionary = nullptr;
    m_name.clear();
    return false;
}

bool SpellingDictionary::isKnown(QByteArrayView word) const
{
    // Negative is Enchant's error, which marks nothing.
    return !m_dictionary || enchant_dict_check(m_dictionary, word.data(), word.size()) <= 0;
}

QStringList SpellingDictionary::suggestions(QByteArrayView word, int most) const
{
    QStringList list;
    if (!m_dictionary)
        return list;
    size_t count = 0;
    char **found = enchant_dict_suggest(m_dictionary, word.data(), word.size(), &count);
    for (size_t i = 0; i < count && list.size() < most; ++i)
        list.append(QString::fromUtf8(found[i]));
    // The strings were copied above, so the whole list can go, including those beyond the limit.
    if (found)
        enchant_dict_free_string_list(m_dictionary, found);
    return list;
}

void SpellingDictionary::addToWordList(QByteArrayView word)
{
    if (m_dictionary)
        enchant_dict_add(m_dictionary, word.data(), word.size());
}

void SpellingDictionary::ignore(QByteArrayView word)
{
    if (m_dictionary)
        enchant_dict_add_to_session(m_dictionary, word.data(), word.size());
}

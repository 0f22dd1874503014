#pragma once
#include "common/Files.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace kv {

// Outcome of loading an XML file.
struct XmlLoad {
    enum Status { Ok, Missing, Error };
    Status status = Missing;
    // For Error: "<file>: <parser's reason> at line L, column C" (or the
    // system's reason when the file cannot be read).
    QString message;
    bool ok() const { return status == Ok; }
};

// What a document can hold at most, so that a larger file is refused before
// it is parsed and the parse stays within a small multiple of it in memory.
struct XmlLimit {
    qint64 bytes;   // the file's size
    qint64 markups; // the count of '<' in it: elements, comments, instructions
};

// The request table: 512 rows of 16 attributes of at most 1,024 characters,
// each character escaped in at most 6 bytes ("&quot;"), with 1 KiB a row for
// the names, quotes and blanks around them: 48.5 MiB.  A file may hold rows
// beyond the 512 (they are counted, not read), so elements are bounded by
// far more than the table holds.
constexpr XmlLimit SnmpManagerXmlLimit{512 * (16 * 1024 * 6 + 1024), 64 * 1024};
// Documents of a few dozen named texts (communication parameters, the
// settings file, the updater's job): 128 elements of at most 1,024
// characters escaped come to 768 KiB; a path (the settings' project name)
// is far shorter.
constexpr XmlLimit SmallXmlLimit{1024 * 1024, 4096};

// Loads a file into doc.  The prolog (a declaration, comments, processing
// instructions, a DOCTYPE) is passed over by RootElement; comments are kept
// as nodes.  A byte-order mark or the declared encoding decides how the
// bytes are read (UTF-8, UTF-16, ISO-8859-1, Windows-1252); without either,
// valid UTF-8 is UTF-8 and anything else Windows-1252.  A document larger
// than the limit, or holding a character a text cannot keep (&#0;), is
// refused with the reason.
XmlLoad LoadXmlFile(const QString& path, pugi::xml_document& doc, const XmlLimit& limit);

// The bytes of a document file of at most limit.bytes, for LoadXmlBytes;
// a larger file is not read and its message says its size and the limit.
FileRead ReadXmlFile(const QString& path, QByteArray& bytes, const XmlLimit& limit);

// Same, from bytes in memory (fuzzing, tests); name is used in messages.
XmlLoad LoadXmlBytes(const QByteArray& bytes, const QString& name, pugi::xml_document& doc, const XmlLimit& limit);

// The document's root element, whatever comes before it; a null node when
// the document has none.
pugi::xml_node RootElement(const pugi::xml_document& doc);

// The first direct child element of parent with exactly this name.
pugi::xml_node ChildElement(const pugi::xml_node& parent, const char* name);

// The text of an element: true with the concatenated character data when
// the element holds nothing but text (an empty element gives ""); false
// when the node is not an element or holds anything else.
bool ElementText(const pugi::xml_node& element, QString& text);

// Text of parent > child, as ElementText; false when the child is missing.
bool ChildText(const pugi::xml_node& parent, const char* name, QString& text);

// Text of parent > child read by the number rule; fallback when the child
// is missing or its text is not a number.
qint32 ChildInt32Or(const pugi::xml_node& parent, const char* name, qint32 fallback);

// Attribute by name: false when missing, so that missing and empty differ.
bool AttributeText(const pugi::xml_node& element, const char* name, QString& text);

// Serialises without declaration, indentation or line breaks, UTF-8 with no
// byte-order mark.
QByteArray SaveXmlBytes(const pugi::xml_document& doc);

// Writes the document through the atomic file write.
bool SaveXmlFile(const pugi::xml_document& doc, const QString& path, QString* error = nullptr);

// QString to the UTF-8 pugixml works in (one std::string per call).
std::string Utf8(const QString& s);
QString FromUtf8(const char* s);

// Appends <name>text</name> to parent and returns it; an empty text gives an
// empty element.
pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, const QString& text);

} // namespace kv

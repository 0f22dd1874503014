/*
 * Loads XML into a pugixml document from bytes or a file, within limits on bytes and on markup.
 * The path runs LoadXmlFile, ReadXmlFile, LoadXmlBytes, documentUtf8, nulOffset and then
 * load_buffer. Bytes are turned into UTF-8 first, from their mark, their declaration or their own
 * validity. Every failure becomes a FileMessage naming the file, with a line and column where one
 * is known, and leaves the document reset. Small helpers read element text, child elements and
 * attributes, and save a document as raw UTF-8 without a declaration through an atomic write.
 */
#include "common/XmlUtil.h"
#include "common/AtomicFile.h"
#include "common/NumberRule.h"

#include "common/TableTextReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cstring>

namespace kv {

namespace {

// Comments, the declaration, processing instructions and the doctype are kept as nodes. An element
// whose only child is whitespace text keeps that text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_comments | pugi::parse_declaration
    | pugi::parse_pi | pugi::parse_doctype;

// Line and column (in characters) of a byte offset into UTF-8, for
// messages a person can act on.
void lineColumn(const QByteArray& utf8, qint64 offset, qint64& line, qint64& column)
{
    line = 1;
    column = 1;
    const qint64 end = qBound<qint64>(0, offset, utf8.size());
    for (qint64 i = 0; i < end; ++i) {
        const char c = utf8.at(i);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((uchar(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

qint64 lineOf(const QByteArray& utf8, qint64 offset)
{
    qint64 line = 0;
    qint64 column = 0;
    lineColumn(utf8, offset, line, column);
    return line;
}

XmlLoad loadError(const QString& name, const QString& reason)
{
    XmlLoad r;
    r.status = XmlLoad::Error;
    r.message = FileMessage(name, reason);
    return r;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().toString(bytes);
}

// The encoding a declaration at the start of the bytes names, lower case;
// empty when there is none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    // The declaration must open the bytes, and its "?>" must lie within the first 1024 bytes. The
    // value may be in single or double quotes, closed by the same kind. Example: <?xml
    // version="1.0" encoding='UTF-8'?> gives "utf-8".
    if (!bytes.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return QByteArray();
    const QByteArray declaration = bytes.left(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    at += 8;
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '=' || declaration[at] == '\t'
                                       || declaration[at] == '\r' || declaration[at] == '\n'))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return QByteArray();
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1).trimmed().toLower();
}

// The whole buffer is checked once. Only on failure does a byte-at-a-time stateful decode find the
// offset for the message, and *badOffset is written only then.
bool isUtf8(const QByteArray& bytes, qint64* badOffset)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString probe = utf8.decode(bytes);
    if (!utf8.hasError())
        return true;
    // Where the first bad sequence is, for the message.
    qint64 i = 0;
    for (QStringDecoder step(QStringDecoder::Utf8); i < bytes.size(); ++i) {
        step.decode(QByteArrayView(bytes).sliced(i, 1));
        if (step.hasError())
            break;
    }
    *badOffset = i;
    return false;
}

// The document's text as UTF-8, read as its byte-order mark, its declaration
// or its bytes say; false with *error when it cannot be read.
bool documentUtf8(const QByteArray& bytes, const QString& name, QByteArray& utf8, XmlLoad* error)
{
    // Decoding starts past the mark, so the UTF-8 carries no mark. The message names the decoder's
    // encoding.
    const auto decoded = [&](QStringDecoder::Encoding encoding, qsizetype skip) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        utf8 = QString(decoder.decode(QByteArrayView(bytes).sliced(skip))).toUtf8();
        if (!decoder.hasError())
            return true;
        *error = loadError(name, QStringLiteral("not valid %1").arg(QLatin1String(decoder.name())));
        return false;
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decoded(QStringDecoder::Utf8, 3);
    // The UTF-32LE mark is tested before the UTF-16LE one, because it begins with the same two
    // bytes.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return decoded(QStringDecoder::Utf32LE, 4);
    if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return decoded(QStringDecoder::Utf32BE, 4);
    if (bytes.startsWith("\xFF\xFE"))
        return decoded(QStringDecoder::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decoded(QStringDecoder::Utf16BE, 2);
    // UTF-16 without a mark still starts with "<".
    if (bytes.startsWith(QByteArrayView("<\0", 2)))
        return decoded(QStringDecoder::Utf16LE, 0);
    if (bytes.startsWith(QByteArrayView("\0<", 2)))
        return decoded(QStringDecoder::Utf16BE, 0);

    // Checked only when there is no mark. Latin-1 names are read byte for byte, with no check that
    // can fail.
    const QByteArray declared = declaredEncoding(bytes);
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "latin-1" || declared == "iso_8859-1"
        || declared == "l1") {
        utf8 = QString::fromLatin1(bytes).toUtf8();
        return true;
    }
    qint64 bad = 0;
    // Example: bytes with no declaration that are not valid UTF-8 are read as Windows-1252 rather
    // than refused.
    if (declared == "windows-1252" || declared == "cp1252" || (declared.isEmpty() && !isUtf8(bytes, &bad))) {
        QString text;
        AppendWindows1252(text, bytes);
        utf8 = text.toUtf8();
        return true;
    }
    if (declared.isEmpty()) {
        utf8 = bytes;
        return true;
    }
    if (declared != "utf-8" && declared != "utf8" && declared != "us-ascii" && declared != "ascii") {
        *error = loadError(name, QStringLiteral("the encoding \"%1\" is not one this program reads "
                                                "(UTF-8, UTF-16, ISO-8859-1, Windows-1252)")
                                     .arg(QString::fromLatin1(declared)));
        return false;
    }
    // A declared UTF-8 or ASCII document must be valid UTF-8, and the message gives the line of
    // the first bad byte.
    if (!isUtf8(bytes, &bad)) {
        *error = loadError(name, QStringLiteral("not valid UTF-8 at line %1").arg(lineOf(bytes, bad)));
        return false;
    }
    utf8 = bytes;
    return true;
}

// The offset of the first character no text can keep: a NUL byte or a
// reference to character 0; -1 when there is none.
qint64 nulOffset(const QByteArray& utf8)
{
    // Only the references before a raw NUL are looked at, so the earlier of the two wins. A
    // reference counts when it has at least one digit and every digit is 0. Example: "a&#x000;b"
    // gives 1, while "&#10;" and "&#;" do not count.
    const qsizetype raw = utf8.indexOf('\0');
    for (qsizetype at = utf8.indexOf("&#"); at >= 0 && (raw < 0 || at < raw); at = utf8.indexOf("&#", at + 2)) {
        qsizetype i = at + 2;
        const bool hex = i < utf8.size() && (utf8[i] == 'x' || utf8[i] == 'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < utf8.size() && utf8[i] == '0')
            ++i;
        if (i > digits && i < utf8.size() && utf8[i] == ';')
            return at;
    }
    return raw;
}

struct StringWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

XmlLoad tooLarge(const QString& name, qint64 size, qint64 limit)
{
    return loadError(name, QStringLiteral("%1 bytes, more than the document can hold (%2 bytes)")
                               .arg(sizeText(size), sizeText(limit)));
}

} // namespace

XmlLoad LoadXmlBytes(const QByteArray& bytes, const QString& name, pugi::xml_document& doc, const XmlLimit& limit)
{
    doc.reset();
    // The limit applies to the raw bytes, before decoding can change their size.
    if (bytes.size() > limit.bytes)
        return tooLarge(name, bytes.size(), limit.bytes);
    XmlLoad r;
    QByteArray utf8;
    if (!documentUtf8(bytes, name, utf8, &r))
        return r;
    // Every '<' counts, including those in comments and CDATA, so the count is an upper bound on
    // the markup.
    const qint64 markups = utf8.count('<');
    if (markups > limit.markups)
        return loadError(name, QStringLiteral("%1 elements or other markup, more than the document can hold (%2)")
                                   .arg(sizeText(markups), sizeText(limit.markups)));
    const qint64 nul = nulOffset(utf8);
    if (nul >= 0)
        return loadError(name, QStringLiteral("a character of code 0, which no text can hold, at line %1")
                                   .arg(lineOf(utf8, nul)));
    const pugi::xml_parse_result res
        = doc.load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    // A parse can succeed with no element, for example a file of only comments, and that is
    // refused too.
    if (res && !RootElement(doc))
        return loadError(name, QStringLiteral("no root element"));
    if (res) {
        r.status = XmlLoad::Ok;
        return r;
    }
    qint64 line = 0;
    qint64 column = 0;
    // pugixml's offset points into the UTF-8 buffer, so line and column are counted there, not in
    // the raw bytes.
    lineColumn(utf8, res.offset, line, column);
    doc.reset();
    return loadError(name, QStringLiteral("%1 at line %2, column %3")
                               .arg(QString::fromLatin1(res.description()))
                               .arg(line)
                               .arg(column));
}

FileRead ReadXmlFile(const QString& path, QByteArray& bytes, const XmlLimit& limit)
{
    FileRead f = ReadWholeFile(path, bytes, limit.bytes);
    // The message is replaced to give the file's size on disk against the limit.
    if (f.tooLarge)
        f.message = tooLarge(path, QFileInfo(path).size(), limit.bytes).message;
    return f;
}

XmlLoad LoadXmlFile(const QString& path, pugi::xml_document& doc, const XmlLimit& limit)
{
    doc.reset();
    QByteArray bytes;
    const FileRead f = ReadXmlFile(path, bytes, limit);
    if (f.status == FileRead::Ok)
        return LoadXmlBytes(bytes, path, doc, limit);
    XmlLoad r;
    // A missing file keeps its own status, so callers can tell it from a broken one.
    r.status = f.status == FileRead::Missing ? XmlLoad::Missing : XmlLoad::Error;
    r.message = f.message;
    return r;
}

pugi::xml_node RootElement(const pugi::xml_document& doc)
{
    return doc.document_element();
}

pugi::xml_node ChildElement(const pugi::xml_node& parent, const char* name)
{
    // Only element children count, and the name must match exactly, byte for byte; a null node
    // means there is none.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0)
            return n;
    }
    return pugi::xml_node();
}

bool ElementText(const pugi::xml_node& element, QString& text)
{
    if (element.type() != pugi::node_element)
        return false;
    std::string acc;
    // Text and CDATA children are joined. Any other child, such as an element, comment or
    // processing instruction, gives false with text untouched. An empty element gives true and
    // empty text.
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata)
            return false;
        acc += n.value();
    }
    text = QString::fromUtf8(acc.data(), qsizetype(acc.size()));
    return true;
}

bool ChildText(const pugi::xml_node& parent, const char* name, QString& text)
{
    const pugi::xml_node el = ChildElement(parent, name);
    return el && ElementText(el, text);
}

qint32 ChildInt32Or(const pugi::xml_node& parent, const char* name, qint32 fallback)
{
    QString text;
    qint32 value = 0;
    // The fallback is used when the child is missing, holds more than text, or ToInt32 refuses the
    // text.
    return ChildText(parent, name, text) && ToInt32(text, value) ? value : fallback;
}

bool AttributeText(const pugi::xml_node& element, const char* name, QString& text)
{
    if (element.type() != pugi::node_element)
        return false;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), name) == 0) {
            text = QString::fromUtf8(a.value());
            return true;
        }
    }
    return false;
}

QByteArray SaveXmlBytes(const pugi::xml_document& doc)
{
    StringWriter w;
    // No indentation and no declaration, in UTF-8.
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

bool SaveXmlFile(const pugi::xml_document& doc, const QString& path, QString* error)
{
    return WriteFileAtomic(path, SaveXmlBytes(doc), error);
}

std::string Utf8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString FromUtf8(const char* s)
{
    return QString::fromUtf8(s);
}

pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node el = parent.append_child(name);
    // Empty text adds no text node, so the element is written as an empty element, and ElementText
    // reads it back as empty text.
    if (!text.isEmpty())
        el.append_child(pugi::node_pcdata).set_value(Utf8(text).c_str());
    return el;
}

} // namespace kv

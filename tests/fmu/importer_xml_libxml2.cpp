// The description read by libxml2, as tools read it: a text that is not
// well-formed XML is refused whole.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "tests/fmu/importer_core.h"

namespace fmutest {

namespace {

// Parses the description with libxml2 and copies the result into the importer's own XmlElement
// tree. element_of descends through child elements and leaves out text and comments; read_xml
// returns false with a message when there is no document or no root to copy.
XmlElement element_of(xmlNode* node) {
  XmlElement e;
  e.name = reinterpret_cast<const char*>(node->name);
  for (xmlAttr* a = node->properties; a; a = a->next) {
    // The content comes back as a newly allocated string, freed below once it is copied.
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
    e.attributes[reinterpret_cast<const char*>(a->name)] =
        v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
  }
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) e.children.push_back(element_of(c));
  return e;
}

}  // namespace

bool read_xml(const std::string& xml, XmlElement* root, std::string* error) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "modelDescription.xml",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    *error = "not well-formed XML";
    return false;
  }
  xmlNode* top = xmlDocGetRootElement(doc);
  if (top) *root = element_of(top);
  // Freed only after the copy, since top points into doc.
  xmlFreeDoc(doc);
  if (!top) *error = "no root element";
  return top != nullptr;
}

}  // namespace fmutest

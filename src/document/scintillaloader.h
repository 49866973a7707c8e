#pragma once

#include <cstddef>

// The editor component's document loader (what SCI_CREATELOADER returns).
// The component's Qt port does not install the header that declares it, so
// the interface is repeated here under the component's own name and in its
// own order of methods. A loader is a document nobody shows yet: text can be
// added to it on any one thread, then SCI_SETDOCPOINTER shows it.
class ILoader
{
public:
    // Drops the loader's reference; the document goes with the last one.
    virtual int Release() = 0;
    // Appends bytes; 0 on success, else the component's failure status.
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    // The document, for SCI_SETDOCPOINTER.
    virtual void *ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

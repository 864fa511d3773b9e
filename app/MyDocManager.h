#pragma once

// The document manager of the single-document program: File New and File Open, the file-name
// prompt over CDlgOpenFile with the configurable document suffix, and the save question before
// the program closes. It does not own the document.

#include <QObject>
#include <QString>

class CTolvexDoc;

class CMyDocManager : public QObject
{
    Q_OBJECT

public:
    // The document type the prompt offers.
    static const char* const FILTER_NAME;   // "Tolvex File(*.tlx)"
    static const char* const FILTER_EXT;    // ".tlx"

    explicit CMyDocManager(QObject* parent = nullptr);
    ~CMyDocManager() override;

    // The single document; it prompts for names through this manager.
    void AddDocument(CTolvexDoc* doc);
    CTolvexDoc* GetDocument() const { return m_pDoc; }

    // Asks for a document file name. fileName: the initial name in, the chosen path out.
    // Returns true when the operator confirmed a name.
    virtual bool DoPromptFileName(QString& fileName, const QString& title, bool bOpenFileDialog);

    // File > New: the save question, then a new document. False when cancelled.
    bool OnFileNew();
    // File > Open: the prompt, then OpenDocumentFile.
    bool OnFileOpen();
    // Opens path into the document after the save question (command line, recent files, Open).
    // Null when cancelled or when the file could not be loaded.
    CTolvexDoc* OpenDocumentFile(const QString& path);
    // Before the program closes: false keeps it open.
    bool SaveAllModified();

private:
    CTolvexDoc* m_pDoc = nullptr;
};

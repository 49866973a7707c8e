/*
 * Prints plain text by laying it out as one tall document at the printer's resolution, then
 * painting it page by page through a window that moves down the layout. The painter must be
 * running before the first page and ended before the printer's state is judged.
 */
#include "document/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextOption>

namespace Printing {

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    return printer;
}

bool printText(const QString &text, QPrinter &printer)
{
    if (!printer.isValid())
        return false;
    printer.setFullPage(false);

    QTextDocument document;
    // Laid out for the printer, so fonts take its resolution.
    document.documentLayout()->setPaintDevice(&printer);
    // The printer's own margins already apply, since full page is off.
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    document.setPageSize(page.size());

    const int pages = std::max(1, document.pageCount());
    for (int i = 0; i < pages; ++i) {
        // Asked for only between pages, so no blank sheet follows the last one.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        // With pages 3000 high, the second has its clip at 3000 to 6000 and is moved up by 3000,
        // landing at 0 to 3000 on paper.
        const QRectF clip(QPointF(0, i * page.height()), page.size());
        painter.translate(0, -clip.top());
        // A line that belongs to the next page must not show at this one's edge.
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        // Set explicitly, so the colour does not follow the application's palette.
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        return false;
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

} // namespace Printing

/*
 * Adapts two plain function pointers to the callback interface that a transfer reports through.
 * Each report is passed on to its function and the function's answer is returned unchanged, so a
 * false from it stops the transfer.
 */
#include "platform/ksdownloader/downloader_callback.h"

namespace KSStatsClient
{

CDownloaderCbFunctionW::CDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction,
                                               TDownloaderProgressFunction progressFunction)
    : m_writeFunction(writeFunction), m_progressFunction(progressFunction)
{
}

bool CDownloaderCbFunctionW::write(const KSCommon::CBinaryData& data)
{
    // The null test comes first and short-circuits: a wrapper built with only a progress function
    // answers true to each block of bytes and calls nothing.
    return m_writeFunction == nullptr || m_writeFunction(data);
}

bool CDownloaderCbFunctionW::progress(double total, double now)
{
    return m_progressFunction == nullptr || m_progressFunction(total, now);
}

CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderProgressFunction progressFunction)
{
    return new CDownloaderCbFunctionW(nullptr, progressFunction);
}

CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction)
{
    return new CDownloaderCbFunctionW(writeFunction, nullptr);
}

CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction,
                                                  TDownloaderProgressFunction progressFunction)
{
    return new CDownloaderCbFunctionW(writeFunction, progressFunction);
}

} // namespace KSStatsClient

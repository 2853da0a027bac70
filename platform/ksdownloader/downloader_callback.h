#pragma once

namespace KSCommon
{
class CBinaryData;
}

namespace KSStatsClient
{

// What a download reports to its caller while it runs; false from either
// operation stops the transfer.
class IDownloaderCallbackWrapper
{
public:
    // The bytes just received, in a buffer that views them only for the call.
    virtual bool write(const KSCommon::CBinaryData& data) = 0;
    // Bytes to download in all (0 while unknown) and downloaded so far.
    virtual bool progress(double total, double now) = 0;

protected:
    // Not deleted through the interface.
    ~IDownloaderCallbackWrapper() = default;
};

typedef bool (*TDownloaderWriteFunction)(const KSCommon::CBinaryData& data);
typedef bool (*TDownloaderProgressFunction)(double total, double now);

// The callbacks as two plain functions; a null one lets the transfer go on.
class CDownloaderCbFunctionW : public IDownloaderCallbackWrapper
{
public:
    CDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction, TDownloaderProgressFunction progressFunction);
    virtual ~CDownloaderCbFunctionW() = default;

    bool write(const KSCommon::CBinaryData& data) override;
    bool progress(double total, double now) override;

private:
    TDownloaderWriteFunction m_writeFunction;
    TDownloaderProgressFunction m_progressFunction;
};

// New wrappers, owned by the caller, with the missing function null.
CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderProgressFunction progressFunction);
CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction);
CDownloaderCbFunctionW* makeDownloaderCbFunctionW(TDownloaderWriteFunction writeFunction,
                                                  TDownloaderProgressFunction progressFunction);

} // namespace KSStatsClient

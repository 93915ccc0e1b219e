// The handheld over the remote API: the window's link built on the remote
// jobs and one device link that every job and question shares.
#pragma once

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/link/resource_source.h>

#include <memory>

namespace kelvo::jobs {

class RapiDeviceLink;

class RemoteHandheldLink final : public IHandheldLink {
public:
    // `resources` (the agent image, the settings packages) must outlive
    // every job, even one left running after the link has gone.
    explicit RemoteHandheldLink(const link::IResourceSource& resources);
    ~RemoteHandheldLink() override;
    RemoteHandheldLink(const RemoteHandheldLink&) = delete;
    RemoteHandheldLink& operator=(const RemoteHandheldLink&) = delete;

    bool Connect() override;
    bool HandheldBusy() override;
    bool SimCardUsable() override;
    void DeleteAgent() override;
    link::JobFunction ProgressJob(link::JobMode mode) override;
    link::JobFunction SafetyCopyJob() override;
    void HoldHandheld(bool hold) override;
    std::int32_t ReadOddCount() override;
    std::uint32_t ReadCutTexts() override;
    NetworkJobResult RunNetworkJob(INetworkJobUi& ui, OperatorChoice choice) override;

private:
    const link::IResourceSource& resources_;
    // Shared with the jobs, which may outlive the link.
    std::shared_ptr<RapiDeviceLink> device_;
};

}  // namespace kelvo::jobs

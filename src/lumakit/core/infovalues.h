// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Product data from the information dictionary (share/NAME/Info.plist). Every maker's
// address is one of these and empty by default: an empty address sends nothing.
inline constexpr auto kFeedbackEmailKey = "FeedbackEmail";               // support requests, beta sign-up
inline constexpr auto kBuiltInFeedbackEmailKey = "BuiltInFeedbackEmail"; // problem reports; fallback of the above
inline constexpr auto kCrashReportEmailKey = "CrashReportEmail";         // crash reports
inline constexpr auto kFeedURLKey = "SUFeedURL";                         // the update feed
inline constexpr auto kPatchwellHomepageKey = "PatchwellHomepage";       // offered when an update exists
inline constexpr auto kVendorWebSiteBaseKey = "VendorWebSiteBase";       // ends in "/"; one page per product
inline constexpr auto kStoreAffiliateTokenKey = "StoreAffiliateToken";
inline constexpr auto kReportServerKey = "ReportServerHost"; // host, or scheme://host:port
inline constexpr auto kVendorProductPageKey = "VendorProductPage";
inline constexpr auto kStoreProductPageKey = "StoreProductPage";
inline constexpr auto kAlternativetoProductPageKey = "AlternativetoProductPage";
inline constexpr auto kPatchwellnetProductPageKey = "PatchwellnetProductPage";
inline constexpr auto kFilehorseProductPageKey = "FilehorseProductPage";

// The entry's text; empty when absent.
QString infoString(const char *key);

// Test seam: entries that take the place of the file's while it lives (one at a time).
class InfoValuesForTesting final
{
public:
    InfoValuesForTesting();
    ~InfoValuesForTesting();
    InfoValuesForTesting(const InfoValuesForTesting &) = delete;
    InfoValuesForTesting &operator=(const InfoValuesForTesting &) = delete;
    void set(const char *key, const QString &value);
};

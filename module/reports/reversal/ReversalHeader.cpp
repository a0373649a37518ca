/*
 * Puts the texts and logo of one run into a finished layout and switches the product columns of a
 * type group. A choice gives five component names, and each is looked up in the report by name and
 * type. A name the report does not have ends the call with a ReportError; only errors from
 * fetching or setting the logo are swallowed.
 */
#include "ReversalHeader.h"

#include "reports/reversal/ReversalLayouts.h"

#include "report/Image.h"
#include "report/Label.h"
#include "report/Report.h"
#include "report/ReportError.h"

namespace estornos::reversal {

namespace {

template <class T>
T &component(nemra::report::Report &report, const QString &name)
{
    // The type must match as well as the name: a component of another class under the right name
    // also counts as missing.
    T *found = report.findChild<T *>(name);
    if (!found)
        throw nemra::report::ReportError(
            QStringLiteral("%1 has no component %2").arg(report.objectName(), name));
    return *found;
}

} // namespace

ReversalHeaderComponents headerComponents(ReversalReportRun::Choice choice)
{
    switch (choice) {
    case ReversalReportRun::Sintetico:
        return {QStringLiteral("ppImage1"), QStringLiteral("ppLbEmpresa"), QStringLiteral("ppLbl_AnoCalendario"),
                QStringLiteral("ppLbl_Mes"), QStringLiteral("ppLbl_NomeUsuario")};
    // Despite the Sintetico in them, these label names belong to the analytic layout;
    // RB_RelatorioAnaliticos creates them.
    case ReversalReportRun::Analitico:
        return {QStringLiteral("ppImg_Empresa"), QStringLiteral("ppLbl_SinteticoEmpresa"),
                QStringLiteral("ppLbl_SinteticoAnoCalendario"), QStringLiteral("ppLbl_SinteticoMes"),
                QStringLiteral("ppLbl_SinteticoNomeUsuario")};
    case ReversalReportRun::AnaliticoEstornoCredito:
        return {QStringLiteral("ppImg_AnaliticoEstornoEmpresa"), QStringLiteral("ppLbl_AnaliticoEstornoEmpresa"),
                QStringLiteral("ppLbl_AnaliticoEstornoAnoCalendario"), QStringLiteral("ppLbl_AnaliticoEstornoMes"),
                QStringLiteral("ppLbl_AnaliticoEstornoNomeUsuario")};
    case ReversalReportRun::SinteticoEstornoCredito:
        // Leaves for the return below the switch, which also answers for a value outside the enum.
        break;
    }
    return {QStringLiteral("ppImg_SinteticoEstornoEmpresa"), QStringLiteral("ppLbl_SinteticoEstornoEmpresa"),
            QStringLiteral("ppLbl_SinteticoEstornoAnoCalendario"), QStringLiteral("ppLbl_SinteticoEstornoMes"),
            QStringLiteral("ppLbl_SinteticoEstornoNomeUsuario")};
}

void fillReversalHeader(nemra::report::Report &report, ReversalReportRun::Choice choice,
                        const ReversalHeaderTexts &texts, const LogoProvider &logo)
{
    const ReversalHeaderComponents c = headerComponents(choice);
    auto &image = component<nemra::report::Image>(report, c.logo);
    if (image.isVisible() && image.tag() == 0) {
        image.setTag(1);
        try {
            // An empty provider is skipped, but the tag is already 1 by now, so a provider passed
            // in a later call is not asked either.
            if (logo)
                if (const std::optional<QImage> picture = logo())
                    image.setPicture(*picture);
        } catch (...) {
            // No logo is no reason to stop the report.
        }
    }
    component<nemra::report::Label>(report, c.empresa).setCaption(texts.empresa);
    component<nemra::report::Label>(report, c.ano).setCaption(texts.ano);
    component<nemra::report::Label>(report, c.mes).setCaption(texts.mes);
    component<nemra::report::Label>(report, c.usuario).setCaption(texts.usuario);
}

void showProductColumnsFor(nemra::report::Report &report, double orderTipo)
{
    const QStringList names = productColumnComponents();
    auto &first = component<nemra::report::ReportElement>(report, names.first());
    first.setVisible(orderTipo <= 1);
    // Read back from the leading component, so the others copy its actual state: 1 gives shown, 2
    // gives hidden.
    const bool visible = first.isVisible();
    for (qsizetype i = 1; i < names.size(); ++i)
        component<nemra::report::ReportElement>(report, names.at(i)).setVisible(visible);
}

} // namespace estornos::reversal

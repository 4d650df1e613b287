/*
 * Checks that a material finds its parameters whatever the case of the name, gives back the
 * caller's fallback for a name that was not set, and that writing to an instance leaves its base
 * alone.
 */
#include "Engine/Render/RenderMaterial.h"

#include <gtest/gtest.h>

TEST(RenderMaterial, ParameterNamesIgnoreCaseAndInstancesAreIndependent)
{
    FRenderMaterial Base("M_Rock", EMaterialShader::VertexColor);
    Base.SetVectorParameterValue("Color", {1, 0, 0, 1});
    Base.SetScalarParameterValue("opacity", 0.5f);
    EXPECT_FLOAT_EQ(Base.GetVector("COLOR", {}).R, 1);
    EXPECT_FLOAT_EQ(Base.GetScalar("Opacity", 1), 0.5f);
    Base.SetScalarParameterValue("OPACITY", 0.25f);
    EXPECT_EQ(Base.Scalars.size(), 1u) << "one parameter, whatever its spelling";
    EXPECT_FLOAT_EQ(Base.GetScalar("Roughness", 0.7f), 0.7f);

    TSharedPtr<FRenderMaterial> Instance = Base.CreateInstance();
    // The base stays red, so its green still reads 0 while the instance reads 1.
    Instance->SetVectorParameterValue("color", {0, 1, 0, 1});
    EXPECT_FLOAT_EQ(Base.GetVector("Color", {}).G, 0);
    EXPECT_FLOAT_EQ(Instance->GetVector("Color", {}).G, 1);
    EXPECT_EQ(Instance->Name, "M_Rock_Instance");
}

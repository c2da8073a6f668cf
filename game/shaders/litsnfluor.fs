#version 420
// Glowing lit surface: litsn.fs plus emitted light.
//   glow:          rgb colour and strength (already squared) of the after-glow;
//   reactionMult:  how strongly the surface lights up at once under spot lights (0: not at all);
//   selectionMult: adds the glow colour unscaled (a highlight set by scripts).

#include "lighting.glsl"

uniform vec4 glow;
uniform float selectionMult;
uniform float reactionMult;

void main() {
    vec3 albedo = texture(diffuseTexture, texCoord).rgb;
    vec3 specularColor = texture(specularTexture, texCoord).rgb;
    // The spot lights shining on the fragment now excite it (lights without a cone do not).
    float spotReach;
    vec3 lit = shade(albedo, specularColor, spotReach);
    vec3 emitted = glow.rgb * (glow.a + reactionMult * clamp(spotReach, 0.0, 1.0) + selectionMult);
    fragColor = vec4(lit + emitted, 1.0);
}

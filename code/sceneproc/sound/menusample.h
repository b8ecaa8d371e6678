// The menu voice sample: one sound element kept program-wide so the sound page can let the player
// hear the voice volume, the game-data start-up can hold its announcement and the talk scenes can
// stop it. Every operation but the two loads does nothing while the slot is empty.
#pragma once

// A new element (full volume) in the slot, releasing the previous one, loaded with the current
// system voice set's sample line; the default voice folder's line when that set has none.
void LoadMenuVoiceSample();
void ReloadMenuVoiceSample();
// A new element in the slot, releasing the previous one, loaded with the system announcement.
void LoadAnnounceSample();
// Loads the default voice folder's sample line into the element in the slot.
void LoadDefaultVoiceSample();

// The element joins the voice category and takes that category's volume (0 while muted).
void ApplyMenuSampleVolume();
// ApplyMenuSampleVolume, then plays the element and marks the sample as played.
void PlayMenuSample();
// Stops the element's buffer, rewinds it and clears its fade.
void StopMenuSample();
[[nodiscard]] bool IsMenuSamplePlaying();
[[nodiscard]] bool HasMenuSample();
// Deletes the element; the second form also forgets that the sample was played.
void ReleaseMenuSample();
void ReleaseMenuSampleAndFlag();
[[nodiscard]] bool WasMenuSamplePlayed();
// The sound page's repeating effect ("normal_se" 6): played, and stopped at once.
void PlaySoundPageEffect();
void StopSoundPageEffect();
// The sound page's two samples: the voice line and the repeating effect.
void StopSoundPageSamples();
// The element in the slot (null while empty), for the loaders that report whether it loaded.
class CSoundEffect_Element;
[[nodiscard]] CSoundEffect_Element* GetMenuSampleElement();

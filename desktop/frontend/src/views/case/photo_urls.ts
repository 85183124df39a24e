// Object URLs of photo bytes for one visit of the photo tab. Each key is fetched at most once
// while it is wanted: a second caller shares the request in flight, a failure keeps nothing so a
// later call tries again, and every URL is released when the tab goes.
import { onBeforeUnmount, reactive } from 'vue';
import { api } from '@/api/api';
import type { Id } from '@/api/types';

const THUMBNAIL_SIZE = 480;

export function usePhotoUrls() {
  const urls = reactive(new Map<string, string>());
  const inFlight = new Map<string, Promise<string>>();
  let gone = false;

  function load(key: string, fetchBytes: () => Promise<ArrayBuffer>, mediaType: string): Promise<string> {
    const known = urls.get(key);
    if (known) return Promise.resolve(known);
    const pending = inFlight.get(key);
    if (pending) return pending;
    const request = fetchBytes()
      .then((bytes) => {
        const url = URL.createObjectURL(new Blob([bytes], { type: mediaType }));
        // An answer after the tab went would hold its bytes for the life of the page.
        if (gone) URL.revokeObjectURL(url);
        else urls.set(key, url);
        return url;
      })
      .finally(() => inFlight.delete(key));
    inFlight.set(key, request);
    return request;
  }

  onBeforeUnmount(() => {
    gone = true;
    for (const url of urls.values()) URL.revokeObjectURL(url);
    urls.clear();
  });

  return {
    urls,
    thumbnail: (id: Id) => load(`t:${id}`, () => api.photoThumbnail(id, THUMBNAIL_SIZE), 'image/jpeg'),
    full: (id: Id, mediaType: string) => load(`f:${id}`, () => api.photoImage(id), mediaType),
  };
}
